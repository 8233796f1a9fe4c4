// Faults on purpose after setting up the program's fault report: the dump
// at the first argument, the log at the second.
#include <windows.h>
#include <shellapi.h>

#include "support/CrashDump.h"
#include "support/LogFile.h"

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments || count < 3) return 2;
  g_logFile.SetLogFile(arguments[2], 1024);
  ReportUnhandledFaultsTo(arguments[1]);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
