#pragma once
// A transfer held in one waiting state on a worker of a thread manager, and
// the check that the stop request reaches it there: the worker returns by
// itself within the stop wait (nothing is abandoned), and nothing of the
// body stays behind. The program's own time-outs are far longer than this.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/CurlTransfer.h"
#include "support/DownloadFile.h"
#include "support/FileSystem.h"
#include "support/HttpClient.h"
#include "support/ThreadManager.h"
#include "tests/common/WaitUntil.h"

inline const DWORD kHeldWaitMs = 30000 * ORVANE_TEST_TIME_SCALE;
// Well under the program's own stop wait: a transfer that needed longer
// would be abandoned here.
inline const DWORD kHeldStopWaitMs = 1500 * ORVANE_TEST_TIME_SCALE;

struct HeldTransfer {
  std::string url;
  std::wstring path;
  bool intoFile = true;  // a download, or an API call's reply text
  std::atomic<bool> entered{false};
  std::atomic<bool> returned{false};
  std::atomic<bool> succeeded{true};
  std::string text;  // the reply text, once returned
};

inline void RunHeldTransfer(void* argument) {
  HeldTransfer* transfer = static_cast<HeldTransfer*>(argument);
  transfer->entered = true;
  if (transfer->intoFile) {
    transfer->succeeded = DownloadFile(1, transfer->url, transfer->path, nullptr);
  } else {
    CHttpClient client;
    client.InitLibCurl();
    client.SetTimeouts(3600, 300);
    transfer->succeeded = client.Request(transfer->url, HttpMethod::Get, transfer->text) == 200;
  }
  transfer->returned = true;
}

// Starts the transfer, waits until held says it is held, stops it, and
// checks that it returned by itself and left nothing.
inline void ExpectStopsByItself(HeldTransfer& transfer, const std::function<bool()>& held) {
  CWindowMultiThreadManager manager(kHeldStopWaitMs);
  ASSERT_NE(manager.StartThread(RunHeldTransfer, &transfer, nullptr, L"RunHeldTransfer"), 0u);
  ASSERT_TRUE(WaitUntil([&] { return transfer.entered.load() && held(); }, kHeldWaitMs));
  manager.TerminateAll();
  EXPECT_EQ(manager.AbandonedCount(), 0u);
  EXPECT_TRUE(transfer.returned.load());
  if (transfer.intoFile) {
    EXPECT_FALSE(transfer.succeeded.load());
    EXPECT_FALSE(FileExists(transfer.path));
  } else {
    // The status of an answer cut off by the stop may already be 200: the
    // text says the call was stopped, which no caller reads as a reply.
    EXPECT_EQ(transfer.text, kTransferStoppedText);
  }
}
