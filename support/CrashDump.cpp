#include "support/CrashDump.h"

#include <windows.h>
#include <dbghelp.h>

#include <atomic>

#include "support/LogFile.h"
#include "support/ScopedHandles.h"

namespace {

// Fixed before any fault: the handler allocates nothing to find it.
wchar_t g_dumpPath[MAX_PATH] = {};
std::atomic<bool> g_dumpTaken{false};

LONG WINAPI WriteDumpAndEnd(EXCEPTION_POINTERS* fault) {
  // A second fault, on this thread or another, ends the process without a
  // second dump.
  if (g_dumpTaken.exchange(true)) return EXCEPTION_EXECUTE_HANDLER;
  CScopedHandle file(CreateFileW(g_dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Valid()) {
    MINIDUMP_EXCEPTION_INFORMATION where = {GetCurrentThreadId(), fault, FALSE};
    const BOOL written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file.Get(), MiniDumpNormal,
                                           &where, nullptr, nullptr);
    LOG_LINE(L"程序出现未处理的异常0x%08lX，%s%s", fault->ExceptionRecord->ExceptionCode,
             written ? L"转储已写入" : L"转储无法写入", g_dumpPath);
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void ReportUnhandledFaultsTo(const std::wstring& dumpPath) {
  if (dumpPath.empty() || dumpPath.size() >= MAX_PATH) return;
  dumpPath.copy(g_dumpPath, dumpPath.size());
  g_dumpPath[dumpPath.size()] = L'\0';
  SetUnhandledExceptionFilter(&WriteDumpAndEnd);
}
