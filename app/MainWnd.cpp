/*
 * Implements the main window, which offers each notification first to its own routes and then to
 * each page, and turns the workers' queued calls into page calls. handle_message recognises the
 * queue message and runs dispatch_calls on the window thread. Each queued method takes its heap
 * payload through TakePayload or TakeWideText and forwards it to the start-up, sign-in or main
 * page or to the self-update helper. The constructor registers the window with SetMainWnd, and the
 * destructor clears that before stopping threads and dropping pending calls.
 */
#include "app/MainWnd.h"

#include <memory>
#include <string>

#include "app/MenuWnd.h"
#include "app/MsgBoxWnd.h"
#include "app/ShellOpen.h"
#include "app/WindowFrame.h"
#include "workers/CallPayload.h"

namespace {

const wchar_t kTitle[] = L"Orvane盒子";
const UINT kProgramIcon = 103;
// Popup, visible, clip siblings and children, caption, system menu, sizing
// frame, minimise and maximise boxes; the create handler takes the caption
// and the frame away again, so the whole window is client area.
const DWORD kMainStyle = 0x96CF0000;

}  // namespace

// What the window itself answers; the pages answer the rest.
const NotifyRoute<CMainWnd> CMainWnd::kRoutes[] = {
    {nullptr, ui::kNotifyWindowInit, &CMainWnd::on_window_init},
    {L"close_btn", ui::kNotifyClick, &CMainWnd::on_close_click},
    {L"min_btn", ui::kNotifyClick, &CMainWnd::on_min_click},
    {L"setgamePath", ui::kNotifyClick, &CMainWnd::on_ignored_click},
};

// The main window builds main.xml with itself as the custom-control
// factory and drags by what takes no input.
CMainWnd::CMainWnd()
    : CSkinWnd(SkinWndSettings{L"main.xml", this, this, WS_CAPTION | WS_THICKFRAME, 0, CaptionDrag::kDragControls}),
      startupPage_(*this),
      signInPage_(*this),
      mainPage_(*this),
      selfUpdate_(*this),
      pages_{&startupPage_, &signInPage_, &mainPage_} {
  SetMainWnd(this);
}

// The way in closes first, so a worker still reporting while it stops, or
// one left running after the stop wait, reaches nothing.
CMainWnd::~CMainWnd() {
  SetMainWnd(nullptr);
  // Threads are stopped before the queue is dropped, so calls they post while stopping are
  // discarded with the rest.
  threads_.TerminateAll();
  DropQueuedCalls(*this);
}

HWND CMainWnd::create_main_window() { return create(nullptr, kTitle, kMainStyle, 0, 0, 0, 0, 0); }

// Only messages fully handled here return early. WM_SIZE sets the region and still reaches the
// base class, and so does a WM_KEYDOWN that the sign-in page does not take.
LRESULT CMainWnd::handle_message(UINT msg, WPARAM wparam, LPARAM lparam) {
  bool handled = false;
  switch (msg) {
    case WM_SIZE: on_size(msg, wparam, lparam, handled); break;
    case WM_KEYDOWN:
      if (on_enter_key(wparam)) return 0;
      break;
    case WM_SYSCOMMAND: return on_sys_command(wparam, lparam);
    case kTrayNotifyMessage: on_tray_notify(lparam); return 0;
    default:
      // IsCallQueueMessage decides which message id belongs to the call queue; that message runs
      // the queued calls here.
      if (IsCallQueueMessage(msg)) {
        dispatch_calls();
        return 0;
      }
      break;
  }
  return CSkinWnd::handle_message(msg, wparam, lparam);
}

void CMainWnd::on_size(UINT, WPARAM, LPARAM, bool& handled) {
  set_round_region(hwnd(), manager_.round_corner());
  handled = false;
}

// Close asks first and minimise acts at once. Maximise and the keyboard system menu are swallowed,
// so the borderless window never maximises. Any other command goes to DefWindowProcW.
LRESULT CMainWnd::on_sys_command(WPARAM command, LPARAM lparam) {
  switch (command) {
    case SC_CLOSE: confirm_close(); return 0;
    case SC_MINIMIZE: minimise(); return 0;
    case SC_MAXIMIZE:
    case SC_KEYMENU: return 0;
    default: return ::DefWindowProcW(hwnd(), WM_SYSCOMMAND, command, lparam);
  }
}

bool CMainWnd::on_enter_key(WPARAM key) { return signInPage_.on_enter_key(static_cast<unsigned>(key)); }

// The helper returns kTrayCommandExit only for the menu's exit item, and that item closes the
// program without the confirmation box.
void CMainWnd::on_tray_notify(LPARAM mouseMessage) {
  if (::on_tray_notify(hwnd(), mouseMessage) == kTrayCommandExit) close_program();
}

// Pages are tried in pages_ order (start-up, sign-in, main), and the first to claim the message
// ends the search. A message no one claims is dropped.
void CMainWnd::notify(ui::TNotify& msg) {
  if (route_notify(*this, kRoutes, msg)) return;
  for (CPage* page : pages_) {
    if (page->notify(msg)) return;
  }
}

// Controls are bound only after the skin has been built. The start-up page begins last, once every
// page has bound its controls.
void CMainWnd::on_window_init(ui::TNotify&) {
  set_icon(kProgramIcon);
  ::SetForegroundWindow(hwnd());
  ::BringWindowToTop(hwnd());
  page_tab = find_control_as<ui::CTabLayoutUI>(manager_, L"maintab", L"TabLayout");
  for (CPage* page : pages_) page->bind_controls(manager_);
  startupPage_.on_window_init();
}

void CMainWnd::on_close_click(ui::TNotify&) { confirm_close(); }
void CMainWnd::on_min_click(ui::TNotify&) { minimise(); }
// The skin hides that button; a click on it does nothing by design.
void CMainWnd::on_ignored_click(ui::TNotify&) {}

void CMainWnd::minimise() { ::ShowWindow(hwnd(), SW_MINIMIZE); }

// Without the tab layout, page changes do nothing.
void CMainWnd::select_page(int index) {
  if (page_tab) page_tab->select_item(index);
}

void CMainWnd::close_program() {
  show(false);
  close(0);
}

// Only OK (1) closes. Cancel, or a box that failed to open (0), keeps the program running.
void CMainWnd::confirm_close() {
  if (message_box(L"确定退出盒子吗", kMsgBoxOkCancel, L"确定", L"取消") == 1) close_program();
}

int CMainWnd::message_box(const std::wstring& text, int kind, const std::wstring& okText,
                          const std::wstring& cancelText) {
  return show_message_box(hwnd(), text, kind, okText, cancelText);
}

void CMainWnd::show_saved_account(const std::wstring& account) { signInPage_.show_saved_account(account); }
void CMainWnd::set_loading_tip(const std::wstring& text) { startupPage_.set_loading_tip(text); }
void CMainWnd::enable_start_button(bool enabled) { mainPage_.enable_start_button(enabled); }

void CMainWnd::start_self_update(const std::string& url) { selfUpdate_.start_self_update(url); }

// A missing payload is offered as an empty UpdateOffer. When offer_update declines, the start-up
// goes on with load_config.
void CMainWnd::on_version_reply(int, void* offer) {
  std::unique_ptr<UpdateOffer> taken = TakePayload<UpdateOffer>(offer);
  if (!selfUpdate_.offer_update(taken ? *taken : UpdateOffer())) startupPage_.load_config();
}

void CMainWnd::on_fatal_error(int, void* message) { startupPage_.on_fatal_error(TakeWideText(message)); }

void CMainWnd::on_config_loaded(int, void*) { startupPage_.on_config_loaded(); }
void CMainWnd::on_auto_signed_in(int, void*) { startupPage_.on_auto_signed_in(); }
void CMainWnd::on_no_saved_sign_in(int, void*) { startupPage_.on_no_saved_sign_in(); }

// A null path is handled as a failed download.
void CMainWnd::on_update_downloaded(int, void* path) {
  std::unique_ptr<std::wstring> file = TakePayload<std::wstring>(path);
  if (file) {
    selfUpdate_.on_update_downloaded(*file);
  } else {
    selfUpdate_.on_update_failed();
  }
}

void CMainWnd::on_update_failed(int, void*) { selfUpdate_.on_update_failed(); }

void CMainWnd::on_articles_loaded(int, void*) { mainPage_.on_articles_loaded(); }
// Nothing is shown for a failed article call; the list stays as it was.
void CMainWnd::on_articles_failed(int, void* message) { TakePayload<std::wstring>(message); }
void CMainWnd::on_code_sent(int, void*) { signInPage_.on_code_sent(); }
void CMainWnd::on_code_failed(int, void* message) { signInPage_.on_code_failed(TakeWideText(message)); }
void CMainWnd::on_signed_in(int, void*) { signInPage_.on_signed_in(); }
void CMainWnd::on_sign_in_failed(int, void* message) { signInPage_.on_sign_in_failed(TakeWideText(message)); }
void CMainWnd::on_download_status(int, void* status) { mainPage_.on_download_status(TakeWideText(status)); }
void CMainWnd::on_download_failed(int, void* message) { mainPage_.on_download_failed(TakeWideText(message)); }
void CMainWnd::start_download_workers(int, void*) { mainPage_.start_download_workers(); }
// The thread id arrives in the int argument and the speed in a heap double. NaN, negatives and
// values under 1 become 0, values from 4294967295 up become the DWORD maximum, and the rest
// truncate, so 1536.7 gives 1536.
void CMainWnd::on_download_speed(int threadId, void* bytesPerSecond) {
  std::unique_ptr<double> speed = TakePayload<double>(bytesPerSecond);
  const double value = speed ? *speed : 0;
  const DWORD clamped = !(value >= 1) ? 0 : value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(value);
  mainPage_.on_download_speed(static_cast<DWORD>(threadId), clamped);
}
// The game folder is read again by the page, under its guard.
void CMainWnd::on_download_worker_done(int threadId, void*) {
  mainPage_.on_download_worker_done(static_cast<DWORD>(threadId));
}
void CMainWnd::open_home_page(int, void*) { open_configured_page("home"); }
void CMainWnd::open_qq_group_page(int, void*) { open_configured_page("qq"); }
void CMainWnd::open_help_page(int, void*) { open_configured_page("help"); }
// The account menu posts this call; the sign-in page handles it.
void CMainWnd::sign_out(int, void*) { signInPage_.on_signed_out(); }
