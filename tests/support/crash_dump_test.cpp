#include "support/CrashDump.h"

#include <windows.h>
#include <dbghelp.h>

#include <string>

#include <gtest/gtest.h>

#include "support/FileSystem.h"
#include "support/ScopedHandles.h"
#include "tests/common/TestLog.h"
#include "tests/support/TestFolder.h"

namespace {

const DWORD kWaitMs = 60000 * ORVANE_TEST_TIME_SCALE;

std::wstring ProgramBesideThisOne(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

// Runs the command line to its end; its exit code, or -1.
long RunToEnd(std::wstring commandLine) {
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  CScopedHandle thread(process.hThread);
  CScopedHandle child(process.hProcess);
  if (WaitForSingleObject(child.Get(), kWaitMs) != WAIT_OBJECT_0) {
    TerminateProcess(child.Get(), 3);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.Get(), &code);
  return static_cast<long>(code);
}

// Under qemu-user, Wine receives the fault without the processor's trap
// number and reports every fault as an illegal instruction; test.sh says when
// the suite runs there.
bool FaultCodeExpected(DWORD code) {
  if (code == EXCEPTION_ACCESS_VIOLATION) return true;
  wchar_t emulation[32] = {};
  return code == EXCEPTION_ILLEGAL_INSTRUCTION &&
         GetEnvironmentVariableW(L"ORVANE_USER_MODE_EMULATION", emulation, 32) > 0;
}

}  // namespace

// A program that faults writes one dump a debugger can open: the minidump
// signature, a stream directory inside the file, and the exception stream
// naming the access violation; and its log says where the dump is.
TEST(CrashDump, AnUnhandledFaultWritesAReadableDumpAndLogsIt) {
  CTestFolder folder(L"crash-dump");
  const std::wstring dump = folder / L"crash.dmp";
  const std::wstring log = folder / L"log.txt";
  const long code =
      RunToEnd(L"\"" + ProgramBesideThisOne(L"fault_on_purpose.exe") + L"\" \"" + dump + L"\" \"" + log + L"\"");
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -1);

  std::string bytes;
  ASSERT_EQ(ReadFileUpTo(dump, 64 << 20, bytes), FileRead::Read);
  ASSERT_GE(bytes.size(), sizeof(MINIDUMP_HEADER));
  MINIDUMP_HEADER header;
  memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.Signature, static_cast<ULONG32>(MINIDUMP_SIGNATURE));
  ASSERT_GT(header.NumberOfStreams, 0u);
  const size_t directoryEnd = header.StreamDirectoryRva + header.NumberOfStreams * sizeof(MINIDUMP_DIRECTORY);
  ASSERT_LE(directoryEnd, bytes.size());
  bool exceptionFound = false;
  for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
    MINIDUMP_DIRECTORY entry;
    memcpy(&entry, bytes.data() + header.StreamDirectoryRva + i * sizeof entry, sizeof entry);
    EXPECT_LE(static_cast<size_t>(entry.Location.Rva) + entry.Location.DataSize, bytes.size()) << i;
    if (entry.StreamType != ExceptionStream) continue;
    ASSERT_GE(entry.Location.DataSize, sizeof(MINIDUMP_EXCEPTION_STREAM));
    MINIDUMP_EXCEPTION_STREAM stream;
    memcpy(&stream, bytes.data() + entry.Location.Rva, sizeof stream);
    EXPECT_TRUE(FaultCodeExpected(stream.ExceptionRecord.ExceptionCode))
        << std::hex << stream.ExceptionRecord.ExceptionCode;
    EXPECT_EQ(stream.ExceptionRecord.ExceptionCode, static_cast<ULONG32>(code))
        << "the dump names the fault the program ended by";
    exceptionFound = true;
  }
  EXPECT_TRUE(exceptionFound);

  std::string logBytes;
  ASSERT_EQ(ReadFileUpTo(log, 1 << 20, logBytes), FileRead::Read);
  const std::wstring text(reinterpret_cast<const wchar_t*>(logBytes.data()), logBytes.size() / sizeof(wchar_t));
  EXPECT_NE(text.find(dump), std::wstring::npos) << "the log names the dump";
}
