#include "app/SelfUpdate.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "app/MsgBoxWnd.h"
#include "support/HeldFile.h"
#include "support/LogFile.h"
#include "support/UpdateSignature.h"
#include "workers/DeploymentTrust.h"
#include "workers/SelfUpdateWorker.h"

namespace {

// Why a downloaded file is not started, as the log says it.
const wchar_t* refusal_reason(SignatureCheck check) {
  switch (check) {
    case SignatureCheck::kFileUnreadable: return L"文件无法读取";
    case SignatureCheck::kSignatureMissing: return L"没有签名";
    case SignatureCheck::kSignatureMalformed: return L"签名格式不正确";
    case SignatureCheck::kKeyUnusable: return L"内置更新公钥不可用";
    case SignatureCheck::kMismatch: return L"签名与文件不符";
    case SignatureCheck::kValid: break;
  }
  return L"";
}

// Starts the downloaded copy so that it replaces the program; false, logged,
// when it does not start.
bool start_downloaded_copy(const std::wstring& path) {
  const std::wstring parameters = SelfReplaceArguments(ProgramFilePath());
  const HINSTANCE started = ::ShellExecuteW(nullptr, L"open", path.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(started) <= 32) {
    LOG_LINE(L"ShellExecute %s failed: %d", path.c_str(), static_cast<int>(reinterpret_cast<INT_PTR>(started)));
    return false;
  }
  return true;
}

// Checks the file against the signature and starts it while still holding
// it, so nothing can take its place between the check and the start. The
// hold ends on return, before the caller may delete the file.
bool start_signed_copy(const std::wstring& path, const std::string& signature, const char* keyPem) {
  CHeldFile file(path);
  if (!file.Held()) {
    LOG_LINE(L"%s无法锁定：%lu", path.c_str(), file.OpenError());
    return false;
  }
  const SignatureCheck check = VerifyFileSignature(file, signature, keyPem);
  if (check != SignatureCheck::kValid) {
    LOG_LINE(L"%s未启动：%s", path.c_str(), refusal_reason(check));
    return false;
  }
  return start_downloaded_copy(path);
}

}  // namespace

bool CSelfUpdate::offer_update(const UpdateOffer& offer) {
  if (!offer.offered) return false;
  signature_ = offer.fileSignature;
  if (host_.message_box(L"发现新版本，请更新后使用！", kMsgBoxOkCancel, L"开始更新", L"退出程序") == 1) {
    start_self_update(offer.fileUrl);
  } else {
    host_.close_program();
  }
  return true;
}

void CSelfUpdate::start_self_update(const std::string& url) {
  host_.select_page(kStartupPageIndex);
  host_.set_loading_tip(L"正在下载新版本");
  if (!StartWorker(host_.threads(), &SelfUpdateWorker, std::make_unique<std::string>(url))) on_update_failed();
}

void CSelfUpdate::on_update_downloaded(const std::wstring& path) {
  const char* keyPem = CompiledDeploymentTrust().updateKeyPem;
  const bool started = keyPem[0] != '\0' ? start_signed_copy(path, signature_, keyPem) : start_downloaded_copy(path);
  // A copy that does not start would leave the user with no program at
  // all: tell them instead of closing silently. What is not started is no
  // update, and nothing of it may stay to be taken for one later.
  if (!started) {
    ::DeleteFileW(path.c_str());
    on_update_failed();
    return;
  }
  host_.close_program();
}

void CSelfUpdate::on_update_failed() {
  host_.message_box(L"更新失败，请去官网重新下载！", kMsgBoxOk, L"确定", L"取消");
  host_.close_program();
}
