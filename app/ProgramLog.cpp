#include "app/ProgramLog.h"

#include <windows.h>

#include <string>

#include "support/CrashDump.h"
#include "support/LogFile.h"
#include "support/PathHelpers.h"

namespace {

const int kLogLimitKb = 1024;

}  // namespace

void open_program_log() {
  g_logFile.SetLogFile(TempFolder() + L"marrowvalelog.txt", kLogLimitKb);
  // Beside the log, where a user sending the log finds it too.
  ReportUnhandledFaultsTo(TempFolder() + L"marrowvalecrash.dmp");
}
