// The program's entry point: either the self-replace run that finishes an
// update, or the normal run with its one main window.
#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "app/MainWnd.h"
#include "app/ProgramDir.h"
#include "app/ProgramLog.h"
#include "app/SelfReplace.h"
#include "app/SingleInstance.h"
#include "app/SkinArchiveResource.h"
#include "app/TrustSettings.h"
#include "support/ComApartment.h"
#include "support/HttpClient.h"
#include "support/InstanceSemaphore.h"
#include "support/LogFile.h"
#include "support/PathHelpers.h"
#include "support/Text.h"
#include "support/ThreadManager.h"
#include "ui/SkinResources.h"
#include "workers/ClientDescription.h"

namespace {

class COleSession {
 public:
  COleSession() : result_(OleInitialize(nullptr)) {}
  ~COleSession() {
    if (SUCCEEDED(result_)) OleUninitialize();
  }
  COleSession(const COleSession&) = delete;
  COleSession& operator=(const COleSession&) = delete;

 private:
  HRESULT result_;
};

class CHttpLibrary {
 public:
  CHttpLibrary() { HttpGlobalInit(); }
  ~CHttpLibrary() { HttpGlobalCleanup(); }
  CHttpLibrary(const CHttpLibrary&) = delete;
  CHttpLibrary& operator=(const CHttpLibrary&) = delete;
};

void run_main_window() {
  CMainWnd window;
  if (!window.create_main_window()) return;
  window.center();
  window.show_modal();
}

// Everything here is torn down in reverse: the window (which first stops its
// workers) before the HTTP library, OLE and COM.
void run_program(HINSTANCE instance, const std::wstring& arguments) {
  g_programDir = ModuleDirectory(nullptr);
  if (is_self_replace_run(arguments)) {
    run_self_replace(arguments);
    return;
  }
  // Held for the run. Only a running window stops a start; a semaphore
  // held without one first gets a few seconds for its window to appear, so
  // two starts in quick succession end with one window.
  CInstanceSemaphore semaphore(kInstanceSemaphoreName);
  if (raise_running_instance()) return;
  if (semaphore.AlreadyExists() && await_and_raise_running_instance()) return;
  open_program_log();
  LOG_LINE(L"当前版本：%s", AnsiToWide(kClientVersion).c_str());
  CComApartment com;
  if (!com.ready()) return;
  COleSession ole;
  CHttpLibrary http;
  apply_compiled_trust();
  ui::set_instance(instance);
  std::vector<unsigned char> skinArchive;
  if (!load_skin_archive(instance, skinArchive)) return;
  ui::set_skin_archive(skinArchive.data(), skinArchive.size(), nullptr);
  run_main_window();
  // A worker left running after the stop wait may be inside any library and
  // hold any lock, so nothing is torn down behind it: the process ends at
  // once (every log line is already on disk).
  if (AnyWorkerAbandoned()) TerminateProcess(GetCurrentProcess(), 0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  run_program(instance, arguments ? arguments : L"");
  // At once: nothing process-wide is torn down behind a worker that would
  // not stop in time.
  ExitProcess(0);
}
