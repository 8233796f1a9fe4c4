/*
 * Runs the start-up sequence on the window thread. on_window_init refuses a program directory
 * under Favorites, shows the version and starts the version check. load_config starts the
 * configuration worker. on_config_loaded checks that the text is JSON, then either restores a
 * saved sign-in through its worker or opens the sign-in page, and starts the article worker either
 * way. on_fatal_error shows its message and then closes the program.
 */
#include "app/StartupPage.h"

#include <json/value.h>

#include <memory>
#include <string>

#include "OrvaneVersion.h"
#include "app/MsgBoxWnd.h"
#include "app/ProgramDir.h"
#include "support/JsonText.h"
#include "support/Registry.h"
#include "support/Text.h"
#include "workers/SignInWorkers.h"
#include "workers/StartupWorkers.h"

namespace {

bool is_json(const std::string& text) {
  Json::Value root;
  return ParseJsonText(text, root);
}

std::wstring read_setting(const wchar_t* name) {
  std::wstring value;
  // The value is cleared on failure, so a missing value and an unreadable one both read as empty.
  if (!RegistryRead(HKEY_CURRENT_USER, kSettingsKey, name, REG_SZ, value)) value.clear();
  return value;
}

}  // namespace

void CStartupPage::bind_controls(const ui::CWindowManagerUI& manager) {
  loadingTip_ = find_control_as<ui::CLabelUI>(manager, L"loadingtip", L"Label");
  versionLab_ = find_control_as<ui::CLabelUI>(manager, L"version_lab", L"Label");
}

void CStartupPage::on_window_init() {
  if (g_programDir.find(L"\\Favorites\\") != std::wstring::npos) {
    host_.message_box(L"无法在收藏夹中运行！", kMsgBoxOk, L"确定", L"取消");
    host_.close_program();
    return;
  }
  // The version name of the build's settings ("1.4" by default).
  if (versionLab_) versionLab_->set_text(L"版本:" + Utf8ToWide(ORVANE_VERSION_NAME_TEXT));
  // The start button stays off until on_config_loaded turns it on.
  host_.enable_start_button(false);
  if (!host_.threads().StartThread(&CheckVersionWorker, nullptr, nullptr, L"CheckVersionWorker")) {
    on_fatal_error(kVersionCheckFailedText);
  }
}

void CStartupPage::load_config() {
  if (!host_.threads().StartThread(&GetConfigWorker, nullptr, nullptr, L"GetConfigWorker")) {
    on_fatal_error(kConfigFailedText);
  }
}

void CStartupPage::on_fatal_error(const std::wstring& text) {
  host_.message_box(text, kMsgBoxOk, L"我知道了", L"取消");
  host_.close_program();
}

void CStartupPage::on_config_loaded() {
  host_.enable_start_button(true);
  if (!is_json(g_configText)) {
    host_.message_box(L"数据错误！", kMsgBoxOk, L"确定", L"取消");
    host_.close_program();
    return;
  }
  const std::wstring account = read_setting(kAccountValue);
  const std::wstring token = read_setting(kTokenValue);
  // A saved sign-in whose worker cannot start is not found wrong: it stays
  // for the next start, and this time the user signs in by hand.
  const bool restoring =
      !token.empty() && StartWorker(host_.threads(), &RestoreSignInWorker,
                                    std::make_unique<std::string>(WideToUtf8(token)), L"RestoreSignInWorker");
  if (restoring) {
    set_loading_tip(L"正在登录...");
  } else {
    // A saved number fills the sign-in page only when no restore is running.
    if (!account.empty()) host_.show_saved_account(account);
    host_.select_page(kSignInPageIndex);
  }
  // Without its worker the article list stays empty, as when the call fails.
  host_.threads().StartThread(&GetArticlesWorker, nullptr, nullptr, L"GetArticlesWorker");
}

void CStartupPage::on_auto_signed_in() {
  set_loading_tip(L"");
  host_.select_page(kMainPageIndex);
}

void CStartupPage::on_no_saved_sign_in() {
  host_.select_page(kSignInPageIndex);
  // The token is deleted after the page switch, so the next start does not try it again; the saved
  // number stays.
  RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kTokenValue);
}

void CStartupPage::set_loading_tip(const std::wstring& text) {
  if (loadingTip_) loadingTip_->set_text(text);
}
