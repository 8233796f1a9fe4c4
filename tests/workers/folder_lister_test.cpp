#include "workers/FolderLister.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileSystem.h"
#include "support/ScopedHandles.h"
#include "support/ThreadManager.h"
#include "tests/common/WaitUntil.h"
#include "tests/support/TestFolder.h"

namespace {

const DWORD kWaitMs = 30000 * ORVANE_TEST_TIME_SCALE;
const DWORD kStopWaitMs = 1500 * ORVANE_TEST_TIME_SCALE;

// A drive that does not answer (a network drive that is gone, an optical
// drive spinning up) until the test lets it.
HANDLE g_driveAnswers = nullptr;
std::atomic<int> g_listingsStarted{0};
std::atomic<int> g_listingsDone{0};
std::vector<std::wstring> SlowDrive(const std::wstring& folder) {
  ++g_listingsStarted;
  WaitForSingleObject(g_driveAnswers, INFINITE);
  ++g_listingsDone;
  return {folder + L"-sub"};
}

struct Scan {
  std::atomic<bool> returned{false};
  std::atomic<bool> listed{true};
};

void ScanSlowDrive(void* argument) {
  Scan* scan = static_cast<Scan*>(argument);
  CFolderLister lister(&SlowDrive);
  std::vector<std::wstring> names;
  scan->listed = lister.List(L"X:", names);
  scan->returned = true;
}

}  // namespace

// A worker waiting on a drive that does not answer returns by itself
// within the stop wait; the listing finishes later on the lister's own
// thread, touching nothing of the worker.
TEST(FolderLister, AStopReachesAWorkerWaitingOnADriveThatDoesNotAnswer) {
  CScopedHandle answers(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  g_driveAnswers = answers.Get();
  g_listingsStarted = 0;
  g_listingsDone = 0;
  Scan scan;
  {
    CWindowMultiThreadManager manager(kStopWaitMs);
    ASSERT_NE(manager.StartThread(ScanSlowDrive, &scan, nullptr, L"ScanSlowDrive"), 0u);
    ASSERT_TRUE(WaitUntil([] { return g_listingsStarted == 1; }, kWaitMs));
    manager.TerminateAll();
    EXPECT_EQ(manager.AbandonedCount(), 0u);
    EXPECT_TRUE(scan.returned.load());
    EXPECT_FALSE(scan.listed.load());
  }
  SetEvent(answers.Get());
  EXPECT_TRUE(WaitUntil([] { return g_listingsDone == 1; }, kWaitMs));
}

// Without a stop the lister gives what the listing gives, folder after
// folder on its one thread, and the real listing keeps visible folders only.
TEST(FolderLister, ListsFolderAfterFolder) {
  CTestFolder folder(L"folder-lister");
  ASSERT_TRUE(CreateDirectoryTree(folder / L"Wemade"));
  ASSERT_TRUE(CreateDirectoryTree(folder / L"Hidden"));
  ASSERT_TRUE(SetFileAttributesW((folder / L"Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
  FILE* file = _wfopen((folder / L"file.txt").c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  fclose(file);
  CFolderLister lister;
  std::vector<std::wstring> names;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(lister.List(folder.Path(), names));
    EXPECT_EQ(names, std::vector<std::wstring>{L"Wemade"}) << round;
    ASSERT_TRUE(lister.List(folder / L"missing", names));
    EXPECT_TRUE(names.empty()) << round;
  }
}
