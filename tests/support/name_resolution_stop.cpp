#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/common/DemoService.h"
#include "tests/support/BlockingPeers.h"
#include "tests/support/HeldTransfer.h"
#include "tests/support/TestFolder.h"

// A name lookup that the resolver never answers gives way to the stop
// request. Run through scripts/with-test-resolver.sh, which sends this
// program's name queries to kResolverAddress; a run without it gets no
// query there and fails.

namespace {

[[maybe_unused]] testing::Environment* const kCurl = testing::AddGlobalTestEnvironment(new CCurlEnvironment);

const char kResolverAddress[] = "127.0.0.57";
// A name no hosts file holds, so the lookup goes to the resolver.
const char kHeldName[] = "held-name.orvane.test";

// Takes the name queries sent to kResolverAddress and answers none.
class CSilentResolver {
 public:
  CSilentResolver() : socket_(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    inet_pton(AF_INET, kResolverAddress, &address.sin_addr);
    ready_ = socket_.Valid() && bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (ready_) thread_ = std::thread([this] { Serve(); });
  }
  ~CSilentResolver() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  CSilentResolver(const CSilentResolver&) = delete;
  CSilentResolver& operator=(const CSilentResolver&) = delete;

  bool Ready() const { return ready_; }
  size_t QueriesReceived() const { return queries_.load(); }

 private:
  void Serve() {
    while (!stop_) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket_.Get(), &readable);
      timeval wait = {0, 50000};
      if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
      char query[512];
      if (recv(socket_.Get(), query, sizeof query, 0) > 0) ++queries_;
    }
  }

  CSocket socket_;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> queries_{0};
  std::thread thread_;
};

}  // namespace

class NameResolutionStopTest : public testing::TestWithParam<bool> {
 protected:
  CWinsock winsock_;
  CTestFolder folder_{L"name-resolution-stop"};
  HeldTransfer transfer_;
};

TEST_P(NameResolutionStopTest, ALookupThatIsNeverAnswered) {
  ASSERT_TRUE(winsock_.Ready());
  CSilentResolver resolver;
  ASSERT_TRUE(resolver.Ready()) << "cannot listen at " << kResolverAddress << ":53";
  transfer_.url = std::string("http://") + kHeldName + "/held.bin";
  transfer_.intoFile = GetParam();
  if (transfer_.intoFile) transfer_.path = folder_ / L"held.bin";
  const size_t before = resolver.QueriesReceived();
  ExpectStopsByItself(transfer_, [&] { return resolver.QueriesReceived() > before; });
}

INSTANTIATE_TEST_SUITE_P(IntoFileOrText, NameResolutionStopTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Text"; });
