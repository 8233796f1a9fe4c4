#include "workers/SignInWorkers.h"

#include <windows.h>

#include "support/LogFile.h"
#include "support/Registry.h"
#include "support/Text.h"
#include "workers/ApiCall.h"
#include "workers/ReplyData.h"
#include "workers/Reports.h"
#include "workers/SignInPayload.h"
#include "workers/UserId.h"

namespace {

// "token2" goes through the narrow registry interface.
const char kSettingsKeyNarrow[] = "Software\\tessalunde";
const char kTokenValueNarrow[] = "token2";

// True when the reply was an envelope and its outcome has been queued; a
// refusal without a message to show takes the failure path.
bool SendCode(const std::string* mobile, std::string& replyText) {
  if (!mobile) return false;
  replyText = ApiCall("/Speed/User/send?", "/Speed/User/send", {{"mobile", *mobile}}, true).text;
  ApiEnvelope envelope;
  if (!ReadApiEnvelope(replyText, envelope)) return false;
  if (envelope.code == kApiSuccessCode) {
    ReportCodeSent();
    return true;
  }
  if (envelope.message.empty()) return false;
  ReportCodeFailed(Utf8ToWide(envelope.message));
  return true;
}

// True when the service refused (its message queued) or the sign-in is
// stored and queued; false for every reply that cannot be used, a refusal
// without a message included.
bool SignIn(const char* path, const char* credentialName, SignInRequest* request, std::string& replyText) {
  if (!request) return false;
  replyText = ApiCall(path, path, {{"mobile", request->mobile}, {credentialName, request->credential}}, false).text;
  // The typed code or password is not kept after the transfer.
  request->credential.assign(request->credential.size(), '\0');
  request->credential.clear();
  ApiEnvelope envelope;
  if (!ReadApiEnvelope(replyText, envelope)) return false;
  if (envelope.code != kApiSuccessCode) {
    if (envelope.message.empty()) return false;
    ReportSignInFailed(Utf8ToWide(envelope.message));
    return true;
  }
  std::string userId;
  if (!ReadSignInUserId(DecodeReplyData(envelope.data), userId)) return false;
  // A failed write only costs the stored sign-in at the next start.
  RegistryWriteNarrow(HKEY_CURRENT_USER, kSettingsKeyNarrow, kTokenValueNarrow, REG_SZ, userId.data(),
                      static_cast<DWORD>(userId.size()));
  // Set before the window hears of it, so every request it starts next
  // carries the new id.
  SetUserId(userId);
  ReportSignedIn();
  return true;
}

void LoginWorker(void* request, const char* path, const char* credentialName) {
  std::string replyText;
  try {
    if (SignIn(path, credentialName, static_cast<SignInRequest*>(request), replyText)) return;
  } catch (...) {
  }
  LOG_REPLY(replyText);
  ReportSignInFailed(kSignInFailedText);
}

}  // namespace

void SendCodeWorker(void* mobile) {
  std::string replyText;
  try {
    if (SendCode(static_cast<const std::string*>(mobile), replyText)) return;
  } catch (...) {
  }
  LOG_REPLY(replyText);
  ReportCodeFailed(kSendCodeFailedText);
}

void LoginByCodeWorker(void* request) { LoginWorker(request, "/Speed/User/login?", "mobile_code"); }

void LoginByPasswordWorker(void* request) { LoginWorker(request, "/Speed/User/zmlogin?", "password"); }

void RestoreSignInWorker(void* token) {
  try {
    const std::string* stored = static_cast<const std::string*>(token);
    std::string userId = stored ? *stored : std::string();
    if (!IsUsableUserId(userId)) userId.clear();
    SetUserId(userId);
    if (userId.empty()) {
      ReportNoSavedSignIn();
    } else {
      ReportAutoSignedIn();
    }
  } catch (...) {
    ReportNoSavedSignIn();
  }
}

void ClearStoredSignIn() {
  SetUserId("");
  RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kTokenValue);
}
