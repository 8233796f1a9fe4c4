// The sign-in page on a host of the test's own: the SMS button's countdown
// and its reset on a failure, the tip line and its one timer, the two modes
// of signing in with the account stored at every attempt, and Enter. The
// page's timers run short here.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "app/SignInPage.h"
#include "support/Registry.h"
#include "tests/app/PageHostFixture.h"
#include "ui/RichEditUI.h"
#include "ui/TabLayoutUI.h"
#include "workers/SignInWorkers.h"

namespace {

class SignInPageTest : public PageHostFixture<CSignInPage> {
 protected:
  void SetUp() override {
    // The stored account is removed before the page exists, so account() reports "(missing)" until
    // the page itself stores one.
    RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kAccountValue);
    PageHostFixture::SetUp();
    if (HasFatalFailure()) return;
    host_.select_page(kSignInPageIndex);
    // The list is cleared after selecting the sign-in page, so later expectations see only the
    // navigations the test causes.
    host_.pages.clear();
    TestSkinWindow::pump();
  }
  void TearDown() override {
    PageHostFixture::TearDown();
    RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kAccountValue);
    // The token is removed as well because signing in may store one.
    RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kTokenValue);
  }

  // What a click on the control raises.
  void click(const wchar_t* name) {
    ui::CControlUI* button = control(name);
    // The notification goes straight through the control's manager, with no mouse input, hit test
    // or focus change.
    button->manager()->send_notification(button, L"click");
  }
  std::wstring account() {
    std::wstring value;
    // "(missing)" keeps an absent value apart from a stored empty string.
    return RegistryRead(HKEY_CURRENT_USER, kSettingsKey, kAccountValue, REG_SZ, value) ? value : L"(missing)";
  }
  int mode() {
    // Index 0 is the code mode and 1 is the password mode, as the clicks on go_code_signin and
    // go_pwd_signin below show.
    return static_cast<ui::CTabLayoutUI*>(control(L"signin_type_tab")->interface_of(L"TabLayout"))->current_index();
  }
};

TEST_F(SignInPageTest, SendCodeCountsDownAndAFailureResetsItAtOnce) {
  ui::CControlUI* send = control(L"sendcode");
  click(L"sendcode");
  EXPECT_EQ(send->text(), L"发送验证码");  // no number: nothing happens
  EXPECT_TRUE(send->is_enabled());

  control(L"account_edit")->set_text(L"13800138000");
  click(L"sendcode");
  // Stopping the workers keeps a real result from arriving, so only the page's own reaction to the
  // click is checked.
  StopWorkers();
  EXPECT_EQ(send->text(), L"60s");
  EXPECT_FALSE(send->is_enabled());
  // The tag holds the seconds left. Each countdown step lowers it by one and shows it as the text,
  // so 60 becomes "59s", then "58s", and so on.
  EXPECT_EQ(send->tag(), 60u);
  ASSERT_TRUE(TestSkinWindow::pump_until([&] { return send->text() == L"59s"; }, 3000));
  ASSERT_TRUE(TestSkinWindow::pump_until([&] { return send->text() == L"57s"; }, 3000));
  // The last tick makes the button usable again.
  send->set_tag(1);
  ASSERT_TRUE(TestSkinWindow::pump_until([&] { return send->text() == L"发送验证码"; }, 3000));
  EXPECT_TRUE(send->is_enabled());
  EXPECT_EQ(send->tag(), 0u);

  click(L"sendcode");
  StopWorkers();
  // A failure during a countdown restores the text and enables the button at once, without waiting
  // for the count to reach zero.
  page_.on_code_failed(L"网络错误，发送失败");
  EXPECT_EQ(send->text(), L"发送验证码");
  EXPECT_TRUE(send->is_enabled());
  ui::CControlUI* tip = control(L"signin_tip_lab");
  EXPECT_TRUE(tip->is_visible());
  EXPECT_EQ(tip->text(), L"网络错误，发送失败");
  EXPECT_EQ(static_cast<ui::CLabelUI*>(tip->interface_of(L"Label"))->text_color(), kTipFailureColor);
  // No event marks a stopped countdown: five of its steps' time passes.
  TestSkinWindow::pump_for(5 * Delays().countdownStepMs);
  EXPECT_EQ(send->text(), L"发送验证码");  // the countdown stopped with it
}

TEST_F(SignInPageTest, ASecondTipGoesWithTheFirstOnesTimer) {
  ui::CControlUI* tip = control(L"signin_tip_lab");
  auto* label = static_cast<ui::CLabelUI*>(tip->interface_of(L"Label"));
  const DWORD tipMs = Delays().tipMs;
  const DWORD start = ::GetTickCount();
  // The tip timer starts here. The second tip arrives halfway through and changes only the text
  // and color. If tipMs were 1000, a restarted timer would hide the tip near 1500 ms, past the
  // 1400 ms bound below.
  page_.on_code_sent();
  EXPECT_EQ(tip->text(), L"发送成功！");
  EXPECT_EQ(label->text_color(), kTipSuccessColor);
  TestSkinWindow::pump_for(tipMs / 2);
  page_.on_sign_in_failed(L"验证码错误或已失效");
  EXPECT_EQ(label->text_color(), kTipFailureColor);
  ASSERT_TRUE(TestSkinWindow::pump_until([&] { return !tip->is_visible(); }, 4 * tipMs));
  const DWORD shown = ::GetTickCount() - start;
  EXPECT_GE(shown, tipMs - 100);
  EXPECT_LT(shown, tipMs * 3 / 2 - 100) << "the second tip restarted the timer";
  // Hiding the tip also clears its text.
  EXPECT_EQ(tip->text(), L"");
}

TEST_F(SignInPageTest, SignInStoresTheAccountInEitherModeAndShowsTheResult) {
  ui::CControlUI* signIn = control(L"signin");
  control(L"account_edit")->set_text(L"13900000000");
  // In code mode with an empty code nothing starts and no account is stored.
  click(L"signin");  // no code: nothing
  EXPECT_EQ(signIn->text(), L"登录");
  EXPECT_EQ(account(), L"(missing)");

  click(L"go_pwd_signin");
  EXPECT_EQ(mode(), 1);
  control(L"pwd_edit")->set_text(L"secret");
  click(L"signin");
  StopWorkers();
  EXPECT_EQ(signIn->text(), L"正在登录...");
  EXPECT_FALSE(signIn->is_enabled());
  // The account is stored when the attempt starts, before any result arrives.
  EXPECT_EQ(account(), L"13900000000");

  page_.on_sign_in_failed(L"账号或密码错误");
  EXPECT_EQ(signIn->text(), L"登录");
  EXPECT_TRUE(signIn->is_enabled());
  // A failed sign-in keeps the password, so the user can retry it.
  EXPECT_EQ(control(L"pwd_edit")->text(), L"secret");
  EXPECT_EQ(control(L"signin_tip_lab")->text(), L"账号或密码错误");

  click(L"go_code_signin");
  EXPECT_EQ(mode(), 0);
  control(L"code_edit")->set_text(L"123456");
  // Success clears both secret fields, keeps the account and moves to the main page.
  page_.on_signed_in();
  EXPECT_EQ(control(L"code_edit")->text(), L"");
  EXPECT_EQ(control(L"pwd_edit")->text(), L"");
  EXPECT_EQ(control(L"account_edit")->text(), L"13900000000");
  EXPECT_EQ(host_.pages, std::vector<int>{kMainPageIndex});
}

TEST_F(SignInPageTest, EnterInAFieldSignsInWithTheSelectedMode) {
  struct Case {
    const wchar_t* focused;
    WPARAM key;
    const wchar_t* code;
    bool taken;
    bool starts;
  } cases[] = {
      {L"code_edit", VK_RETURN, L"123456", true, true},       {L"account_edit", VK_RETURN, L"123456", true, true},
      {L"signin", VK_RETURN, L"123456", true, true},          {L"code_edit", VK_RETURN, L"", true, false},
      {L"go_pwd_signin", VK_RETURN, L"123456", false, false}, {L"code_edit", VK_SPACE, L"123456", false, false},
  };
  control(L"account_edit")->set_text(L"13800138000");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focused, c.focused + std::wcslen(c.focused)));
    // The failure call brings the sign-in button back from "正在登录..." left by the previous case.
    page_.on_sign_in_failed(L"reset");
    control(L"code_edit")->set_text(c.code);
    control(c.focused)->set_focus();
    // This checks that the focus really moved, since on_enter_key depends on the focused control.
    ASSERT_EQ(host_.focused_control(), control(c.focused));
    EXPECT_EQ(page_.on_enter_key(static_cast<unsigned>(c.key)), c.taken);
    StopWorkers();
    EXPECT_EQ(control(L"signin")->text() == L"正在登录...", c.starts);
  }
}

// A call whose worker cannot start fails at once: its button is usable
// again and the tip says so, as when the call itself fails.
TEST_F(SignInPageTest, ACallWhoseWorkerCannotStartShowsItsFailure) {
  struct Case {
    const wchar_t* mode;
    const wchar_t* field;
    const wchar_t* button;
    const wchar_t* buttonText;
    const wchar_t* tip;
    const wchar_t* storedAccount;
  } const cases[] = {
      {L"go_code_signin", L"code_edit", L"sendcode", L"发送验证码", kSendCodeFailedText, L"(missing)"},
      {L"go_code_signin", L"code_edit", L"signin", L"登录", kSignInFailedText, L"13800138000"},
      {L"go_pwd_signin", L"pwd_edit", L"signin", L"登录", kSignInFailedText, L"13800138000"},
  };
  // After this, none of the cases' workers can start, so each click below takes its failure path
  // at once.
  host_.threads().SetThreadMaker(&MakeNoThread);
  control(L"account_edit")->set_text(L"13800138000");
  ui::CControlUI* tip = control(L"signin_tip_lab");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button, c.button + std::wcslen(c.button)));
    // The account is removed in each case, so storedAccount shows whether this click stored it.
    // Sending a code does not, while signing in does in either mode, even when its worker fails to
    // start.
    RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kAccountValue);
    tip->set_text(L"");
    click(c.mode);
    control(c.field)->set_text(L"123456");
    click(c.button);
    EXPECT_EQ(control(c.button)->text(), c.buttonText);
    EXPECT_TRUE(control(c.button)->is_enabled());
    EXPECT_TRUE(tip->is_visible());
    EXPECT_EQ(tip->text(), c.tip);
    EXPECT_EQ(static_cast<ui::CLabelUI*>(tip->interface_of(L"Label"))->text_color(), kTipFailureColor);
    EXPECT_EQ(account(), c.storedAccount);
    EXPECT_EQ(control(c.field)->text(), L"123456");
  }
}

}  // namespace
