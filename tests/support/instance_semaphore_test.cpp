/*
 * Checks that an object named through CInstanceSemaphore is seen as already existing by a second
 * object with the same name, both in the same process and in a child process. The child is this
 * same test binary started with a filter that selects only InstanceSemaphoreChild. It gets the
 * name through an environment variable, and it skips itself when that variable is missing.
 */
#include "support/InstanceSemaphore.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string UniqueName() {
  // The process id plus the tick count keeps the runs of different processes, and runs made one
  // after another, from sharing a name.
  return "Global\\_ONCE_RUN_orvane_test_" + std::to_string(GetCurrentProcessId()) + "_" +
         std::to_string(GetTickCount());
}

}  // namespace

TEST(InstanceSemaphore, SecondObjectInSameProcessSeesTheFirst) {
  std::string name = UniqueName();
  CInstanceSemaphore first(name);
  EXPECT_FALSE(first.AlreadyExists());
  CInstanceSemaphore second(name);
  EXPECT_TRUE(second.AlreadyExists());
  second.Close();
  // Closing twice must do no harm. Once every object holding the name is closed, a new object must
  // no longer find the name.
  second.Close();
  first.Close();
  CInstanceSemaphore third(name);
  EXPECT_FALSE(third.AlreadyExists());
}

TEST(InstanceSemaphore, SecondProcessSeesTheFirst) {
  std::string name = UniqueName();
  CInstanceSemaphore first(name);
  ASSERT_FALSE(first.AlreadyExists());
  // CreateProcessW is given a null environment, so the child inherits this variable.
  SetEnvironmentVariableA("ORVANE_SEMAPHORE_NAME", name.c_str());
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=InstanceSemaphoreChild.*";
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, 60000);
  // The exit code is preset to a nonzero value, so a failed GetExitCodeProcess still fails the
  // expectation. A child still running after the wait reports STILL_ACTIVE, which also fails.
  DWORD exitCode = 99;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  SetEnvironmentVariableA("ORVANE_SEMAPHORE_NAME", nullptr);
  EXPECT_EQ(exitCode, 0u);
}

// Runs only as the child of the test above.
TEST(InstanceSemaphoreChild, ReportsAlreadyExists) {
  const char* name = getenv("ORVANE_SEMAPHORE_NAME");
  if (!name) GTEST_SKIP() << "runs as a child process only";
  CInstanceSemaphore second(name);
  EXPECT_TRUE(second.AlreadyExists());
}
