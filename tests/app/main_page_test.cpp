// The main page's download bookkeeping: the speed text, the end of a run
// after its last worker (one message, PATH and FILE written) and worker
// ends that do not belong to the run on the real main window, whose queue
// carries the real workers' reports; on a host of the test's own, a failure
// and a run whose workers cannot start.
#include <gtest/gtest.h>

#include <process.h>

#include <string>
#include <vector>

#include "app/MainPage.h"
#include "support/Registry.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/PageHostFixture.h"
#include "ui/ButtonUI.h"
#include "workers/DownloadQueue.h"
#include "workers/DownloadWorkers.h"
#include "workers/GameLocator.h"
#include "workers/Reports.h"

namespace {

const wchar_t kGameKey[] = L"Software\\WEMADE\\MirM";

// Every other thread asked for is made: two of four download workers run.
int g_threadsAsked = 0;
HANDLE MakeEveryOtherThread(ThreadEntryFunction entry, void* parameter, unsigned* id) {
  if (g_threadsAsked++ % 2 == 0) return nullptr;
  return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, entry, parameter, CREATE_SUSPENDED, id));
}

std::wstring GameValue(const wchar_t* name) {
  std::wstring value;
  return RegistryRead(HKEY_CURRENT_USER, kGameKey, name, REG_SZ, value) ? value : L"(missing)";
}

TEST(DownloadSpeedTextTest, KibibytesUpTo1024ThenMebibytes) {
  struct Case {
    int remaining;
    DWORD bytesPerSecond;
    const wchar_t* text;
  } cases[] = {
      {3, 0, L"剩余3个文件，速度:0Kb/s"},
      {3, 1023, L"剩余3个文件，速度:0Kb/s"},
      {2, 1048575, L"剩余2个文件，速度:1023Kb/s"},
      {2, 1048576, L"剩余2个文件，速度:1024Kb/s"},
      {1, 1049600, L"剩余1个文件，速度:1Mb/s"},
      {0, 4 * 300 * 1024, L"剩余0个文件，速度:1Mb/s"},
      {0, 0xFFFFFFFF, L"剩余0个文件，速度:4095Mb/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(download_speed_text(c.remaining, c.bytesPerSecond), c.text) << c.bytesPerSecond;
  }
}

class MainPageTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    RegistryDelete(HKEY_CURRENT_USER, kGameKey, L"PATH");
    RegistryDelete(HKEY_CURRENT_USER, kGameKey, L"FILE");
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    RegistryDelete(HKEY_CURRENT_USER, kGameKey, L"PATH");
    RegistryDelete(HKEY_CURRENT_USER, kGameKey, L"FILE");
  }
};

TEST_F(MainPageTest, TheLastOfFourWorkersEndsTheRunOnce) {
  SetGameRoot(L"C:\\Games\\Wemade\\MirM\\");
  ReplaceDownloadQueue({});
  ReportFileListReady();
  window_.dispatch_calls();
  // The four real workers find the queue empty, pause and end.
  // Once every worker has ended, all they reported is queued: one pump
  // runs the rest, so a second end would show a second box.
  ASSERT_TRUE(TestSkinWindow::pump_until(
      [&] { return !AnsweredBoxes().empty() && window_.threads().RecordedCount() == 0; }, 20000));
  TestSkinWindow::pump();
  EXPECT_EQ(AnsweredBoxes(), std::vector<std::wstring>{L"下载已结束！"});
  EXPECT_EQ(GameValue(L"PATH"), L"C:\\Games\\Wemade\\MirM\\client");
  EXPECT_EQ(GameValue(L"FILE"), L"MirM.exe");
  ui::CControlUI* start = control(L"startBtn");
  EXPECT_EQ(start->text(), L"开始下载");
  EXPECT_TRUE(start->is_enabled());
}

TEST_F(MainPageTest, WorkerEndsAndSpeedsFromOutsideTheRunAreIgnored) {
  ui::CControlUI* start = control(L"startBtn");
  start->set_text(L"正在下载，剩余3个文件");
  // No run at all, then a worker of no run: nothing ends, nothing is shown.
  ReportWorkerSpeed(12345, 5000);
  ReportDownloadWorkerDone(12345);
  window_.dispatch_calls();
  // No event marks a run that does not end: a box would come in this time.
  TestSkinWindow::pump_for(300);
  EXPECT_TRUE(AnsweredBoxes().empty());
  EXPECT_EQ(GameValue(L"PATH"), L"(missing)");
  EXPECT_EQ(start->text(), L"正在下载，剩余3个文件");
}

class MainPageHostTest : public PageHostFixture<CMainPage> {
 protected:
  void SetUp() override {
    RegistryDelete(HKEY_CURRENT_USER, kGameKey, L"PATH");
    RegistryDelete(HKEY_CURRENT_USER, kGameKey, L"FILE");
    PageHostFixture::SetUp();
  }
  void TearDown() override {
    PageHostFixture::TearDown();
    RegistryDelete(HKEY_CURRENT_USER, kGameKey, L"PATH");
    RegistryDelete(HKEY_CURRENT_USER, kGameKey, L"FILE");
  }
};

// A failure frees the button while the run's workers go on: their speeds
// still show, and the last one still ends the run with its message.
TEST_F(MainPageHostTest, AFailureFreesTheButtonAndTheRunGoesOn) {
  ReplaceDownloadQueue({});
  page_.start_download_workers();
  std::vector<DWORD> workers;
  for (const auto& entry : page_.thread_speeds()) workers.push_back(entry.first);
  StopWorkers();
  ASSERT_EQ(workers.size(), 4u);
  ui::CControlUI* start = control(L"startBtn");
  start->set_enabled(false);

  page_.on_download_failed(L"有文件下载失败，你可以等待全部下载结束后再次下载");
  EXPECT_EQ(host_.boxes, std::vector<std::wstring>{L"有文件下载失败，你可以等待全部下载结束后再次下载"});
  EXPECT_EQ(start->text(), L"开始下载");
  EXPECT_TRUE(start->is_enabled());

  page_.on_download_speed(workers[0], 2 * 1024 * 1024);
  EXPECT_EQ(start->text(), L"剩余0个文件，速度:2Mb/s");
  for (size_t i = 0; i + 1 < workers.size(); ++i) page_.on_download_worker_done(workers[i]);
  EXPECT_EQ(host_.boxes.size(), 1u);
  page_.on_download_worker_done(workers.back());
  EXPECT_EQ(host_.boxes.back(), L"下载已结束！");
  EXPECT_EQ(GameValue(L"FILE"), L"MirM.exe");
}

// A run whose workers cannot start still ends: the button is usable again
// and the user is told; with some download workers started it goes on.
TEST_F(MainPageHostTest, WorkersThatCannotStartStillEndTheRun) {
  struct Case {
    const char* what;
    bool clickStart;  // else the list is ready and the download workers start
    SuspendedThreadMaker maker;
    std::vector<std::wstring> boxes;
    const wchar_t* buttonText;
    bool buttonEnabled;
    size_t downloadWorkers;
  } const cases[] = {
      {"coordinator", true, &MakeNoThread, {kFileListFailedText}, L"开始下载", true, 0},
      {"every download worker", false, &MakeNoThread, {kFileFailedText}, L"开始下载", true, 0},
      {"two download workers", false, &MakeEveryOtherThread, {}, L"正在下载，剩余0个文件", false, 2},
  };
  ReplaceDownloadQueue({});
  ui::CControlUI* start = control(L"startBtn");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.forget_requests();
    g_threadsAsked = 0;
    host_.threads().SetThreadMaker(c.maker);
    // Enabled to take the click; during a run (the list read) it is not.
    start->set_enabled(c.clickStart);
    start->set_text(c.clickStart ? L"开始下载" : L"正在下载，剩余0个文件");
    if (c.clickStart) {
      start->manager()->send_notification(start, ui::kNotifyClick);
    } else {
      page_.start_download_workers();
    }
    EXPECT_EQ(page_.thread_speeds().size(), c.downloadWorkers);
    StopWorkers();
    EXPECT_EQ(host_.boxes, c.boxes);
    EXPECT_EQ(start->text(), c.buttonText);
    EXPECT_EQ(start->is_enabled(), c.buttonEnabled);
    EXPECT_EQ(GameValue(L"PATH"), L"(missing)");
  }
}

}  // namespace
