/*
 * Drives the sign-in page. kRoutes dispatches clicks and control timers by control name to the
 * handlers. Those handlers read the bound controls, start a worker, and lock the matching button
 * until the queued result arrives through on_code_sent or on_code_failed, or through on_signed_in
 * or on_sign_in_failed. bind_controls must run before the rest. The control pointers may stay null
 * and are checked before use. The SMS button keeps its remaining seconds in its tag, which its
 * timer counts down.
 */
#include "app/SignInPage.h"

#include <memory>
#include <string>
#include <utility>

#include "support/Delays.h"
#include "support/Registry.h"
#include "support/Text.h"
#include "workers/SignInWorkers.h"

namespace {

// These are indexes of the tab layout's pages. sign_in picks password mode only when the tab
// exists and shows page 1; otherwise it uses the code.
const int kCodeMode = 0;
const int kPasswordMode = 1;
const wchar_t kSendCodeText[] = L"发送验证码";
const wchar_t kSignInText[] = L"登录";
const wchar_t kSignInBusyText[] = L"正在登录...";

std::wstring text_of(const ui::CControlUI* control) { return control ? control->text() : std::wstring(); }

void set_text(ui::CControlUI* control, const std::wstring& text) {
  if (control) control->set_text(text);
}

void start_timer(ui::CControlUI* control, UINT id, UINT elapseMs) {
  if (control->manager()) control->manager()->set_control_timer(control, id, elapseMs);
}

void kill_timers(ui::CControlUI* control) {
  if (control->manager()) control->manager()->kill_control_timers(control);
}

}  // namespace

// There is one route per control name and notification kind. "sendcode" appears twice, once for
// its click and once for its countdown timer.
const NotifyRoute<CSignInPage> CSignInPage::kRoutes[] = {
    {L"sendcode", ui::kNotifyClick, &CSignInPage::on_send_code_click},
    {L"go_pwd_signin", ui::kNotifyClick, &CSignInPage::on_password_mode_click},
    {L"go_code_signin", ui::kNotifyClick, &CSignInPage::on_code_mode_click},
    {L"signin", ui::kNotifyClick, &CSignInPage::on_sign_in_click},
    {L"sendcode", ui::kNotifyTimer, &CSignInPage::on_send_code_timer},
    {L"signin_tip_lab", ui::kNotifyTimer, &CSignInPage::on_tip_timer},
};

void CSignInPage::bind_controls(const ui::CWindowManagerUI& manager) {
  accountEdit_ = find_control_as<ui::CRichEditUI>(manager, L"account_edit", L"RichEdit");
  codeEdit_ = find_control_as<ui::CRichEditUI>(manager, L"code_edit", L"RichEdit");
  pwdEdit_ = find_control_as<ui::CRichEditUI>(manager, L"pwd_edit", L"RichEdit");
  sendCode_ = find_control_as<ui::CButtonUI>(manager, L"sendcode", L"Button");
  signIn_ = find_control_as<ui::CButtonUI>(manager, L"signin", L"Button");
  signInTypeTab_ = find_control_as<ui::CTabLayoutUI>(manager, L"signin_type_tab", L"TabLayout");
  tipLab_ = find_control_as<ui::CLabelUI>(manager, L"signin_tip_lab", L"Label");
}

bool CSignInPage::notify(ui::TNotify& msg) { return route_notify(*this, kRoutes, msg); }

void CSignInPage::on_send_code_click(ui::TNotify&) { send_code(); }

void CSignInPage::on_password_mode_click(ui::TNotify&) {
  if (signInTypeTab_) signInTypeTab_->select_item(kPasswordMode);
}

void CSignInPage::on_code_mode_click(ui::TNotify&) {
  if (signInTypeTab_) signInTypeTab_->select_item(kCodeMode);
}

void CSignInPage::on_sign_in_click(ui::TNotify&) { sign_in(); }

void CSignInPage::send_code() {
  const std::wstring account = text_of(accountEdit_);
  // Without a number, or without the button to count down on, nothing is sent.
  if (account.empty() || !sendCode_) return;
  // The button is disabled and counting before the worker starts, so a second click cannot send
  // again. A failed start undoes this through on_code_failed.
  sendCode_->set_enabled(false);
  sendCode_->set_text(std::to_wstring(kSendCodeCountdown) + L"s");
  sendCode_->set_tag(kSendCodeCountdown);
  start_timer(sendCode_, kSendCodeTimerId, Delays().countdownStepMs);
  if (!StartWorker(host_.threads(), &SendCodeWorker, std::make_unique<std::string>(WideToUtf8(account)),
                   L"SendCodeWorker")) {
    on_code_failed(kSendCodeFailedText);
  }
}

void CSignInPage::on_send_code_timer(ui::TNotify& msg) {
  // Only the countdown's timer id is counted; any other timer on the button is ignored.
  if (msg.wparam != kSendCodeTimerId || !sendCode_) return;
  // The tag holds the seconds left. Starting from 60, each tick lowers it by one; at 1, the next
  // tick gives 0 and resets the button instead of showing "0s".
  const int left = static_cast<int>(sendCode_->tag()) - 1;
  if (left <= 0) {
    reset_send_code();
    return;
  }
  sendCode_->set_tag(left);
  sendCode_->set_text(std::to_wstring(left) + L"s");
}

void CSignInPage::reset_send_code() {
  if (!sendCode_) return;
  sendCode_->set_tag(0);
  sendCode_->set_text(kSendCodeText);
  sendCode_->set_enabled(true);
  // Killing the button's timers also ends the countdown when the reset comes from a failure before
  // the count ran out.
  kill_timers(sendCode_);
}

void CSignInPage::show_tip(const std::wstring& text, DWORD color) {
  if (!tipLab_) return;
  tipLab_->set_text(text);
  tipLab_->set_visible(true);
  tipLab_->set_text_color(color);
  // A tip shown while another is up goes away with the first one: a running
  // timer is not restarted.
  start_timer(tipLab_, kTipTimerId, Delays().tipMs);
}

void CSignInPage::on_tip_timer(ui::TNotify&) {
  if (!tipLab_) return;
  // The tip timer is killed here, so it fires only once for each show_tip that started it.
  kill_timers(tipLab_);
  tipLab_->set_text(L"");
  tipLab_->set_visible(false);
}

void CSignInPage::show_saved_account(const std::wstring& account) {
  if (!accountEdit_) return;
  accountEdit_->set_text(account);
  // Focus goes to the password field whichever mode the tab shows.
  if (pwdEdit_ && pwdEdit_->manager()) pwdEdit_->manager()->set_focus_needed(pwdEdit_);
}

void CSignInPage::on_code_sent() { show_tip(L"发送成功！", kTipSuccessColor); }

void CSignInPage::on_code_failed(const std::wstring& text) {
  show_tip(text, kTipFailureColor);
  reset_send_code();
}

void CSignInPage::sign_in() {
  const std::wstring account = text_of(accountEdit_);
  if (account.empty()) return;
  const bool byPassword = signInTypeTab_ && signInTypeTab_->current_index() == kPasswordMode;
  // A blank code or password stops the attempt before anything is saved or sent.
  const std::wstring credential = text_of(byPassword ? pwdEdit_ : codeEdit_);
  if (credential.empty()) return;
  // Kept for the next start also when this attempt fails.
  RegistryWrite(HKEY_CURRENT_USER, kSettingsKey, kAccountValue, REG_SZ, account.data(),
                static_cast<DWORD>(account.size() * sizeof(wchar_t)));
  std::unique_ptr<SignInRequest> request(new SignInRequest{WideToUtf8(account), WideToUtf8(credential)});
  const WorkerFunction worker = byPassword ? &LoginByPasswordWorker : &LoginByCodeWorker;
  const wchar_t* name = byPassword ? L"LoginByPasswordWorker" : L"LoginByCodeWorker";
  if (!StartWorker(host_.threads(), worker, std::move(request), name)) {
    on_sign_in_failed(kSignInFailedText);
    return;
  }
  // Busy is set only once the worker is running, so a failed start leaves the button usable.
  set_sign_in_busy(true);
}

void CSignInPage::set_sign_in_busy(bool busy) {
  if (!signIn_) return;
  signIn_->set_enabled(!busy);
  signIn_->set_text(busy ? kSignInBusyText : kSignInText);
}

void CSignInPage::on_signed_in() {
  // The code and password are emptied after a sign-in; the number stays in its field.
  set_text(pwdEdit_, L"");
  set_text(codeEdit_, L"");
  set_sign_in_busy(false);
  host_.select_page(kMainPageIndex);
}

void CSignInPage::on_sign_in_failed(const std::wstring& text) {
  set_sign_in_busy(false);
  show_tip(text, kTipFailureColor);
}

bool CSignInPage::on_enter_key(unsigned key) {
  if (key != VK_RETURN) return false;
  ui::CControlUI* focused = host_.focused_control();
  if (!focused) return false;
  const std::wstring& name = focused->name();
  // Enter with focus anywhere else returns false and is left to the caller.
  if (name != L"account_edit" && name != L"pwd_edit" && name != L"signin" && name != L"code_edit") return false;
  if (signIn_) signIn_->set_focus();
  sign_in();
  return true;
}

void CSignInPage::on_signed_out() {
  ClearStoredSignIn();
  host_.select_page(kSignInPageIndex);
  set_text(pwdEdit_, L"");
  set_text(codeEdit_, L"");
  // After a saved sign-in the page was never filled: the user still finds
  // the number that stays in the registry.
  std::wstring account;
  // Only an empty field is refilled, so a number already shown is kept.
  if (accountEdit_ && accountEdit_->text().empty() &&
      RegistryRead(HKEY_CURRENT_USER, kSettingsKey, kAccountValue, REG_SZ, account)) {
    accountEdit_->set_text(account);
  }
}
