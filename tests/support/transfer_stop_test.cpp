#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/common/DemoService.h"
#include "tests/support/BlockingPeers.h"
#include "tests/support/HeldTransfer.h"
#include "tests/support/TestFolder.h"

// Every state a transfer can wait in gives way to the stop request.

namespace {

[[maybe_unused]] testing::Environment* const kCurl = testing::AddGlobalTestEnvironment(new CCurlEnvironment);

// How long a connection request is given to be under way: nothing on the
// listening side can see a request that its full queue drops, so this only
// lets the worker reach its wait before the stop comes.
const DWORD kConnectUnderWayMs = 300;

}  // namespace

class TransferStopTest : public testing::TestWithParam<bool> {
 protected:
  HeldTransfer& Transfer(const std::string& url) {
    transfer_.url = url;
    transfer_.intoFile = GetParam();
    if (transfer_.intoFile) transfer_.path = folder_ / L"held.bin";
    return transfer_;
  }

  CWinsock winsock_;
  CTestFolder folder_{L"transfer-stop"};
  HeldTransfer transfer_;
};

TEST_P(TransferStopTest, AConnectionThatNeverCompletes) {
  ASSERT_TRUE(winsock_.Ready());
  CFullListener listener;
  ASSERT_TRUE(listener.Ready());
  HeldTransfer& transfer = Transfer(listener.Url("http"));
  const ULONGLONG start = GetTickCount64();
  ExpectStopsByItself(transfer, [&] { return GetTickCount64() - start >= kConnectUnderWayMs; });
}

TEST_P(TransferStopTest, ATlsHandshakeThatNeverCompletes) {
  ASSERT_TRUE(winsock_.Ready());
  CSilentServer server;
  ASSERT_TRUE(server.Ready());
  ExpectStopsByItself(Transfer(server.Url("https")), [&] { return server.BytesReceived() > 0; });
}

TEST_P(TransferStopTest, ARequestThatIsNeverAnswered) {
  ASSERT_TRUE(winsock_.Ready());
  CSilentServer server;
  ASSERT_TRUE(server.Ready());
  ExpectStopsByItself(Transfer(server.Url("http")), [&] { return server.BytesReceived() > 0; });
}

TEST_P(TransferStopTest, ABodyThatStallsHalfWay) {
  CDemoService demo;
  ASSERT_TRUE(demo.Reset());
  HeldTransfer& transfer = Transfer(CDemoService::FilesUrl("stall/held.bin"));
  // The stalled answer has begun once a file holds its first bytes; a reply
  // text is given the time a request takes to be under way.
  const ULONGLONG start = GetTickCount64();
  ExpectStopsByItself(transfer, [&] {
    return transfer.intoFile ? FileExists(transfer.path) : GetTickCount64() - start >= kConnectUnderWayMs;
  });
}

INSTANTIATE_TEST_SUITE_P(IntoFileOrText, TransferStopTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Text"; });
