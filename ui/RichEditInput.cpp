// How a rich edit takes its input: the window's mouse and keyboard
// messages it filters for its engine, Enter, the input method, the
// self-drawn caret of layered windows and the context menu.
#include <windowsx.h>

#include "ui/RichEditUI.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// Command ids returned by TrackPopupMenu, where 0 means the menu was dismissed.
constexpr UINT kMenuCopy = 1;
constexpr UINT kMenuPaste = 2;

// The input-method messages passed to the engine while the control has focus.
bool is_ime_message(UINT msg) {
  return msg == WM_IME_STARTCOMPOSITION || msg == WM_IME_ENDCOMPOSITION || msg == WM_IME_COMPOSITION ||
         msg == WM_IME_CHAR || msg == WM_IME_REQUEST || msg == WM_IME_SETCONTEXT || msg == WM_IME_NOTIFY;
}

}  // namespace

// Toggles the self-drawn caret and repaints only its rectangle, and only while this control has
// focus and the window holds keyboard focus.
void CRichEditUI::on_caret_tick() {
  if (!manager_ || !host_ || !is_focused() || ::GetFocus() != manager_->hwnd()) return;
  caret_on_ = !caret_on_;
  manager_->invalidate(host_->caret_rect());
}

void CRichEditUI::show_context_menu(POINT point) {
  if (!manager_) return;
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  ::AppendMenuW(menu, MF_STRING, kMenuCopy, L"复制(&C)");
  ::AppendMenuW(menu, MF_STRING, kMenuPaste, L"粘贴(&P)");
  ::ClientToScreen(manager_->hwnd(), &point);
  // TPM_RETURNCMD returns the chosen id instead of posting a command, and TPM_NONOTIFY suppresses
  // menu notifications, so the choice is acted on here after the menu is destroyed.
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, point.x,
                                                         point.y, 0, manager_->hwnd(), nullptr));
  ::DestroyMenu(menu);
  if (chosen == kMenuCopy) copy();
  if (chosen == kMenuPaste) paste();
}

// True only when the point lies in the text area and the topmost control there is this one, so an
// overlapping control keeps its clicks.
bool CRichEditUI::over_text(POINT point) const {
  const RECT area = text_area();
  return ::PtInRect(&area, point) && manager_ && manager_->find_control_at(point) == this;
}

// Enter reaches the engine only when want_return_ is set, and with Ctrl held (GetKeyState
// negative) only if want_ctrl_return_ is also set.
bool CRichEditUI::enter_goes_to_engine() const {
  return want_return_ && (::GetKeyState(VK_CONTROL) >= 0 || want_ctrl_return_);
}

LRESULT CRichEditUI::to_engine(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  LRESULT result = 0;
  // handled reports whether the text services accepted the message (S_OK).
  handled = host_->services()->TxSendMessage(msg, wparam, lparam, &result) == S_OK;
  return result;
}

LRESULT CRichEditUI::message_filter(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  // A hidden, disabled or engineless control filters nothing and leaves handled untouched.
  if (!has_engine() || !manager_ || !is_visible() || !is_enabled()) return 0;
  // Mouse messages are filtered even without focus so that a click can take focus; keyboard and
  // IME messages need focus.
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)) return filter_mouse(msg, wparam, lparam, handled);
  if (!is_focused()) return 0;
  return filter_keyboard(msg, wparam, lparam, handled);
}

LRESULT CRichEditUI::filter_mouse(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!over_text(point)) return 0;
      // A window that must not activate keeps its focus, but the control still takes focus within
      // the manager.
      if (!manager_->is_no_activate()) ::SetFocus(manager_->hwnd());
      set_focus();
      // Only a button-down starts a drag selection; a double-click goes to the engine without
      // tracking.
      selecting_ = msg == WM_LBUTTONDOWN;
      const LRESULT result = to_engine(msg, wparam, lparam, handled);
      // The click is consumed even if the engine rejected it.
      handled = true;
      return result;
    }
    case WM_MOUSEMOVE: {
      // During a drag, moves go to the engine wherever the mouse is, so the selection keeps
      // following it outside the text.
      if (!selecting_ && !over_text(point)) return 0;
      const LRESULT result = to_engine(msg, wparam, lparam, handled);
      // Outside a drag the window still tracks the mouse (hot controls).
      handled = selecting_;
      return result;
    }
    case WM_LBUTTONUP: {
      // A release with no drag started here is left to the window.
      if (!selecting_) return 0;
      selecting_ = false;
      const LRESULT result = to_engine(msg, wparam, lparam, handled);
      handled = true;
      return result;
    }
    case WM_MOUSEWHEEL: {
      // Only Ctrl+wheel goes to the engine; wheel positions arrive in screen coordinates, hence
      // the conversion before the hit test.
      if (!(GET_KEYSTATE_WPARAM(wparam) & MK_CONTROL)) return 0;
      ::ScreenToClient(manager_->hwnd(), &point);
      if (!over_text(point)) return 0;
      // handled is whatever the engine reported.
      return to_engine(msg, wparam, lparam, handled);
    }
    default: return 0;
  }
}

LRESULT CRichEditUI::filter_keyboard(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) {
  switch (msg) {
    case WM_KEYDOWN:
      // An Enter the engine does not take is turned into a kNotifyReturn notification and
      // consumed.
      if (wparam == VK_RETURN && !enter_goes_to_engine()) {
        handled = true;
        manager_->send_notification(this, kNotifyReturn, 0, 0, false);
        return 0;
      }
      // Tab is left to the window unless want_tab_ is set.
      if (wparam == VK_TAB && !want_tab_) return 0;
      return to_engine(msg, wparam, lparam, handled);
    case WM_CHAR:
      // Enter was answered at its key-down; its character must not reach
      // the text either (Ctrl+Enter types a line feed).
      if ((wparam == L'\r' || wparam == L'\n') && !enter_goes_to_engine()) {
        handled = true;
        return 0;
      }
      if (wparam == L'\t' && !want_tab_) return 0;
      return to_engine(msg, wparam, lparam, handled);
    // Key-ups always go to the engine so it sees every release.
    case WM_KEYUP: return to_engine(msg, wparam, lparam, handled);
    default:
      if (!is_ime_message(msg)) return 0;
      // The composition window is moved to the caret before the engine handles the start or update
      // of a composition.
      if (msg == WM_IME_STARTCOMPOSITION || msg == WM_IME_COMPOSITION) place_input_method();
      return to_engine(msg, wparam, lparam, handled);
  }
}

// The input method's composition window follows the caret.
void CRichEditUI::place_input_method() {
  HWND hwnd = manager_->hwnd();
  HIMC context = ::ImmGetContext(hwnd);
  // Without an input context there is no composition window to place.
  if (!context) return;
  const RECT caret = host_->caret_rect();
  COMPOSITIONFORM form{};
  form.dwStyle = CFS_POINT;
  // The composition window is anchored at the caret's top-left corner.
  form.ptCurrentPos = POINT{caret.left, caret.top};
  ::ImmSetCompositionWindow(context, &form);
  ::ImmReleaseContext(hwnd, context);
}

}  // namespace ui
