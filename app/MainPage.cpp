/*
 * Runs the main page's download button and article list. A click disables the button and starts
 * the locator worker and a report worker. The window's queued calls then arrive here:
 * start_download_workers records each started thread id in thread_speeds_, on_download_speed shows
 * the summed speeds, and on_download_worker_done removes ids until none remain. When none remain,
 * the button is reset, the client location is written to the registry and the finished box is
 * shown. Articles are rebuilt from parsed JSON as buttons whose user data holds the link.
 */
#include "app/MainPage.h"

#include <json/value.h>

#include <cwchar>
#include <memory>

#include "app/MenuWnd.h"
#include "app/MsgBoxWnd.h"
#include "app/ShellOpen.h"
#include "support/JsonText.h"
#include "support/Registry.h"
#include "support/Text.h"
#include "workers/ClientPath.h"
#include "workers/DownloadQueue.h"
#include "workers/DownloadWorkers.h"
#include "workers/GameLocator.h"
#include "workers/ReportWorker.h"
#include "workers/StartupWorkers.h"

namespace {

const wchar_t kStartText[] = L"开始下载";
const wchar_t kStartingText[] = L"正在下载";
const wchar_t kFinishedText[] = L"下载已结束！";

// The game's own key, where its launcher finds the client.
const wchar_t kGameKey[] = L"Software\\WEMADE\\MirM";
const wchar_t kGamePathValue[] = L"PATH";
const wchar_t kGameFileValue[] = L"FILE";
const wchar_t kGameProgram[] = L"MirM.exe";

const DWORD kTopicTextColor = 0xFFFFFFFF;
const DWORD kTopicHotTextColor = 0xFF0FB4FF;
const int kTopicHeight = 17;

// Stores a REG_SZ value under the game's key in HKEY_CURRENT_USER; the byte size counts only the
// characters, with no terminating null.
bool write_setting(const wchar_t* value, const std::wstring& data) {
  return RegistryWrite(HKEY_CURRENT_USER, kGameKey, value, REG_SZ, data.data(),
                       static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

// When JsonMemberText gives no text, the result is empty, and add_article then treats the entry as
// having no link.
std::wstring member_text(const Json::Value& element, const char* name) {
  std::string text;
  if (!JsonMemberText(element, name, text)) return std::wstring();
  return Utf8ToWide(text);
}

}  // namespace

// Bytes become KiB by a shift of 10, and anything above 1024 KiB is shifted again to MiB,
// truncating each time. Example: 3,000,000 bytes/s >> 10 = 2929, which is over 1024, so 2929 >> 10
// = 2 and the text reads 2Mb/s. 500,000 gives 488Kb/s, and exactly 1024 KiB still shows as
// 1024Kb/s.
std::wstring download_speed_text(int remainingFiles, DWORD totalBytesPerSecond) {
  DWORD total = totalBytesPerSecond >> 10;
  const wchar_t* format = L"剩余%d个文件，速度:%dKb/s";
  if (total > 1024) {
    total >>= 10;
    format = L"剩余%d个文件，速度:%dMb/s";
  }
  wchar_t text[256] = {};
  std::swprintf(text, 256, format, remainingFiles, static_cast<int>(total));
  return text;
}

// Clicks are matched by control name. route_notify reports whether a route handled the message,
// and CMainWnd::notify stops offering it to later pages once one does.
const NotifyRoute<CMainPage> CMainPage::kRoutes[] = {
    {L"startBtn", ui::kNotifyClick, &CMainPage::start_download},
    {L"topic_btn", ui::kNotifyClick, &CMainPage::on_topic_click},
    {L"menu_btn", ui::kNotifyClick, &CMainPage::on_menu_click},
};

// Either pointer may stay null. startBtn_ is checked at every use, and topicList_ is checked in
// on_articles_loaded before add_article uses it.
void CMainPage::bind_controls(const ui::CWindowManagerUI& manager) {
  startBtn_ = find_control_as<ui::CButtonUI>(manager, L"startBtn", L"Button");
  topicList_ = find_control_as<ui::CContainerUI>(manager, L"topic_list", L"Container");
}

bool CMainPage::notify(ui::TNotify& msg) { return route_notify(*this, kRoutes, msg); }

// The button is disabled before any thread starts, so a second click cannot start another run. If
// the locator cannot start, on_download_failed makes the button usable again.
void CMainPage::start_download(ui::TNotify&) {
  if (startBtn_) {
    startBtn_->set_enabled(false);
    startBtn_->set_text(kStartingText);
  }
  if (!host_.threads().StartThread(&LocateAndListWorker, nullptr, nullptr, L"LocateAndListWorker")) {
    on_download_failed(kFileListFailedText);
    return;
  }
  // The report only informs the service: one that cannot start is lost.
  host_.threads().StartThread(&ReportWorker, reinterpret_cast<void*>(static_cast<UINT_PTR>(kReportDownloadStarted)),
                              nullptr, L"ReportWorker");
}

void CMainPage::on_topic_click(ui::TNotify& msg) {
  if (msg.sender) open_in_browser(msg.sender->user_data());
}

void CMainPage::on_menu_click(ui::TNotify&) { show_account_menu(host_.host_window()); }

void CMainPage::on_download_status(const std::wstring& text) {
  if (startBtn_) startBtn_->set_text(text);
}

// The table is cleared first so that ids from an earlier run stop counting. A zero id means the
// thread did not start, and it is not recorded.
void CMainPage::start_download_workers() {
  thread_speeds_.clear();
  for (int i = 0; i < kDownloadWorkerCount; ++i) {
    const DWORD id = host_.threads().StartThread(&DownloadWorker, nullptr, nullptr, L"DownloadWorker");
    if (id) thread_speeds_[id] = 0;
  }
  // The workers that started finish the run; with none it would never end.
  if (thread_speeds_.empty()) on_download_failed(kFileFailedText);
}

// Each report replaces that thread's last value. The button shows the sum of all recorded values,
// so a worker that has not reported yet counts as 0.
void CMainPage::on_download_speed(DWORD threadId, DWORD bytesPerSecond) {
  auto worker = thread_speeds_.find(threadId);
  if (worker == thread_speeds_.end()) return;
  worker->second = bytesPerSecond;
  DWORD total = 0;
  for (const auto& entry : thread_speeds_) total += entry.second;
  if (startBtn_) startBtn_->set_text(download_speed_text(PendingDownloadCount(), total));
}

void CMainPage::on_download_worker_done(DWORD threadId) {
  // A worker of an earlier run, whose table was replaced, does not end this
  // run: without this check it would report a second, false completion.
  if (thread_speeds_.erase(threadId) == 0) return;
  if (!thread_speeds_.empty()) return;
  set_start_button_idle();
  // The folder value is GameRoot() followed directly by kClientFolder; no separator is added here.
  write_setting(kGamePathValue, GameRoot() + kClientFolder);
  write_setting(kGameFileValue, kGameProgram);
  host_.message_box(kFinishedText, kMsgBoxOk, L"确定", L"取消");
}

void CMainPage::on_download_failed(const std::wstring& text) {
  set_start_button_idle();
  host_.message_box(text, kMsgBoxOk, L"确定", L"取消");
}

void CMainPage::enable_start_button(bool enabled) {
  if (startBtn_) startBtn_->set_enabled(enabled);
}

void CMainPage::set_start_button_idle() {
  if (!startBtn_) return;
  startBtn_->set_text(kStartText);
  startBtn_->set_enabled(true);
  startBtn_->set_tooltip(L"");
}

// If the list is missing or the text does not parse, the current articles stay. Only a successful
// parse clears the list and rebuilds it with one button per element, in order.
void CMainPage::on_articles_loaded() {
  Json::Value articles;
  if (!topicList_ || !ParseJsonText(ArticlesText(), articles)) return;
  topicList_->remove_all();
  for (const Json::Value& element : articles) {
    add_article(member_text(element, "title"), member_text(element, "url"));
  }
}

// A button that add refuses is deleted here. The url is kept as user data for on_topic_click to
// open, and the name topic_btn is what routes its clicks.
void CMainPage::add_article(const std::wstring& title, const std::wstring& url) {
  ui::CButtonUI* button = new ui::CButtonUI;
  if (!topicList_->add(button)) {
    delete button;
    return;
  }
  button->set_text(title);
  button->set_user_data(url);
  button->set_text_color(kTopicTextColor);
  button->set_hot_text_color(kTopicHotTextColor);
  button->apply_attribute(L"align", L"left");
  button->set_fixed_height(kTopicHeight);
  button->set_name(L"topic_btn");
  if (url.empty()) {
    // Listed but not a link: it keeps its colour and cannot be clicked.
    button->set_disabled_text_color(kTopicTextColor);
    button->set_enabled(false);
  }
}
