// The start-up page on a host of the test's own: what the loaded
// configuration leads to with and without a saved account and sign-in, the
// fatal ends, each one message and a close with no page shown, and the
// steps whose worker cannot start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StartupPage.h"
#include "support/Registry.h"
#include "tests/app/PageHostFixture.h"
#include "workers/SignInWorkers.h"
#include "workers/StartupWorkers.h"

namespace {

void WriteSetting(const wchar_t* name, const std::wstring& value) {
  if (value.empty()) {
    RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, name);
    return;
  }
  ASSERT_TRUE(RegistryWrite(HKEY_CURRENT_USER, kSettingsKey, name, REG_SZ, value.c_str(),
                            static_cast<DWORD>(value.size() * sizeof(wchar_t))));
}

class StartupPageTest : public PageHostFixture<CStartupPage> {
 protected:
  void TearDown() override {
    PageHostFixture::TearDown();
    RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kAccountValue);
    RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kTokenValue);
    g_configText.clear();
  }
};

TEST_F(StartupPageTest, LoadedConfigurationLeadsToTheNextPage) {
  struct Case {
    const char* config;
    const wchar_t* account;
    const wchar_t* token;
    std::vector<std::wstring> boxes;
    std::vector<int> pages;
    std::vector<std::wstring> savedAccounts;
    const wchar_t* loadingTip;
  } const cases[] = {
      {"not json", L"13800138000", L"", {L"数据错误！"}, {}, {}, L"正在检查版本信息..."},
      {"{}", L"", L"", {}, {kSignInPageIndex}, {}, L"正在检查版本信息..."},
      {"{}", L"13800138000", L"", {}, {kSignInPageIndex}, {L"13800138000"}, L"正在检查版本信息..."},
      {"{}", L"13800138000", L"token", {}, {}, {}, L"正在登录..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.config << ", token " << (c.token[0] ? "saved" : "none"));
    control(L"loadingtip")->set_text(L"正在检查版本信息...");
    host_.forget_requests();
    WriteSetting(kAccountValue, c.account);
    WriteSetting(kTokenValue, c.token);
    g_configText = c.config;
    page_.on_config_loaded();
    StopWorkers();
    EXPECT_EQ(host_.boxes, c.boxes);
    EXPECT_EQ(host_.closes, c.boxes.empty() ? 0 : 1);
    EXPECT_EQ(host_.pages, c.pages);
    EXPECT_EQ(host_.savedAccounts, c.savedAccounts);
    EXPECT_EQ(control(L"loadingtip")->text(), c.loadingTip);
    EXPECT_EQ(host_.startButtonStates, std::vector<bool>{true});
  }
}

// No step waits for a report from a worker that never started: each takes
// the failure path of its call.
TEST_F(StartupPageTest, AWorkerThatCannotStartTakesItsCallsFailurePath) {
  struct Case {
    const char* worker;
    void (CStartupPage::*step)();
    const wchar_t* token;
    std::vector<std::wstring> boxes;
    std::vector<int> pages;
    std::vector<std::wstring> savedAccounts;
  } const cases[] = {
      {"version check", &CStartupPage::on_window_init, L"", {kVersionCheckFailedText}, {}, {}},
      {"configuration", &CStartupPage::load_config, L"", {kConfigFailedText}, {}, {}},
      // The saved sign-in stays for the next start.
      {"saved sign-in", &CStartupPage::on_config_loaded, L"token", {}, {kSignInPageIndex}, {L"13800138000"}},
      // Articles that never come leave the list empty, as a failed call does.
      {"articles", &CStartupPage::on_config_loaded, L"", {}, {kSignInPageIndex}, {L"13800138000"}},
  };
  host_.threads().SetThreadMaker(&MakeNoThread);
  g_configText = "{}";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worker);
    control(L"loadingtip")->set_text(L"正在检查版本信息...");
    host_.forget_requests();
    WriteSetting(kAccountValue, L"13800138000");
    WriteSetting(kTokenValue, c.token);
    (page_.*c.step)();
    EXPECT_EQ(host_.boxes, c.boxes);
    EXPECT_EQ(host_.closes, c.boxes.empty() ? 0 : 1);
    EXPECT_EQ(host_.pages, c.pages);
    EXPECT_EQ(host_.savedAccounts, c.savedAccounts);
    EXPECT_EQ(control(L"loadingtip")->text(), L"正在检查版本信息...");
    std::wstring token;
    if (!RegistryRead(HKEY_CURRENT_USER, kSettingsKey, kTokenValue, REG_SZ, token)) token.clear();
    EXPECT_EQ(token, c.token);
    EXPECT_EQ(host_.threads().RecordedCount(), 0u);
  }
}

TEST_F(StartupPageTest, AFatalErrorIsShownOnceAndEndsTheProgram) {
  page_.on_fatal_error(L"配置数据获取失败！");
  EXPECT_EQ(host_.boxes, std::vector<std::wstring>{L"配置数据获取失败！"});
  EXPECT_EQ(host_.closes, 1);
  EXPECT_TRUE(host_.pages.empty());
}

TEST_F(StartupPageTest, NoSavedSignInOpensTheSignInPageAndForgetsTheToken) {
  WriteSetting(kTokenValue, L"token");
  page_.on_no_saved_sign_in();
  EXPECT_EQ(host_.pages, std::vector<int>{kSignInPageIndex});
  std::wstring token;
  EXPECT_FALSE(RegistryRead(HKEY_CURRENT_USER, kSettingsKey, kTokenValue, REG_SZ, token));
}

}  // namespace
