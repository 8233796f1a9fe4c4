// One CFileDownloader taken through every way a game-file transfer can fail,
// against the demo file server, each failure followed by a good file on the
// same downloader: a worker keeps its downloader for all its files, so a
// failure must leave nothing behind that spoils the next one. And the path
// encoding that turns a listed name into the URL of exactly that file.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "support/DownloadFile.h"
#include "support/FileSystem.h"
#include "support/Text.h"

#include <windows.h>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/DemoService.h"
#include "tests/support/TestFolder.h"
#include "tests/workers/DownloadTestFiles.h"

namespace {

[[maybe_unused]] testing::Environment* const kCurl = testing::AddGlobalTestEnvironment(new CCurlEnvironment);

// Progress contexts: both give up at the deadline, so no case can hold the
// test longer; the second also stops the transfer at its first body byte.
const int kBounded = 1;
const int kStopAtFirstByte = 2;
const ULONGLONG kCaseDeadlineMs = 20000;
ULONGLONG g_deadline = 0;
bool g_deadlineHit = false;

bool BoundedProgress(int context, int64_t, int64_t now, double) {
  if (GetTickCount64() > g_deadline) {
    g_deadlineHit = true;
    return false;
  }
  return !(context == kStopAtFirstByte && now > 0);
}

// The digest by OpenSSL, so the downloader's own MD5 is not its judge.
std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE] = {};
  unsigned int size = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr)) return "(no digest)";
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 15]);
  }
  return text;
}

// The control endpoint takes a stored file's path URL-encoded.
std::string ControlPath(const std::string& path) {
  std::string encoded;
  char hex[4] = {};
  for (unsigned char c : path) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.') {
      encoded.push_back(static_cast<char>(c));
    } else {
      snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return encoded;
}

// A port on 127.0.0.1 that nothing listens on: one the system just handed
// out and took back.
int ClosedLocalPort() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  int port = 1;
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (probe != INVALID_SOCKET) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port = ntohs(address.sin_port);
    }
    closesocket(probe);
  }
  WSACleanup();
  return port;
}

struct FailureCase {
  const char* what;
  std::string url;
  int context;
  long stallSeconds;
  CURLcode code;
  long status;         // the status the failed transfer reports
  ULONGLONG withinMs;  // how soon it must have failed
};

std::vector<FailureCase> FailureCases() {
  const std::string refusing = "http://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/dlf/refused.bin";
  return {
      {"a space in the URL", CDemoService::FilesUrl("dlf/two words.bin"), kBounded, kTransferStallSeconds,
       CURLE_URL_MALFORMAT, 0, 5000},
      {"a host name that does not resolve", "http://orvane-download-test.invalid/dlf/any.bin", kBounded,
       kTransferStallSeconds, CURLE_COULDNT_RESOLVE_HOST, 0, 15000},
      {"a refused connection", refusing, kBounded, kTransferStallSeconds, CURLE_COULDNT_CONNECT, 0, 5000},
      {"a reply cut short", CDemoService::FilesUrl("cut/dlf/cut.bin"), kBounded, kTransferStallSeconds,
       CURLE_PARTIAL_FILE, 200, 5000},
      {"a reply that stops arriving", CDemoService::FilesUrl("stall/dlf/stall.bin"), kBounded, 2,
       CURLE_OPERATION_TIMEDOUT, 200, 12000},
      {"stopped by its progress callback", CDemoService::FilesUrl("dlf/large.bin"), kStopAtFirstByte,
       kTransferStallSeconds, CURLE_ABORTED_BY_CALLBACK, 200, 5000},
      {"missing on the server", CDemoService::FilesUrl("dlf/absent.bin"), kBounded, kTransferStallSeconds, CURLE_OK,
       404, 5000},
  };
}

class DownloadFileRecoveryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo_.Reset());
    // Large enough that the callback stops it with most of it unsent.
    ASSERT_TRUE(demo_.PutFile("dlf/large.bin", TestBytes("large", 8 << 20)));
    ASSERT_TRUE(CreateDirectoryTree(folder_ / L"failed"));
  }

  // A stale file at the path first: a failure must remove it too.
  void ExpectFailure(CFileDownloader& downloader, const FailureCase& c) {
    ASSERT_TRUE(WriteTestBytes(bad_, "stale"));
    std::string digest = "stale";
    g_deadline = GetTickCount64() + kCaseDeadlineMs;
    g_deadlineHit = false;
    const ULONGLONG started = GetTickCount64();
    EXPECT_FALSE(downloader.Fetch(c.context, c.url, bad_, &BoundedProgress, &digest, c.stallSeconds));
    const ULONGLONG took = GetTickCount64() - started;
    EXPECT_FALSE(g_deadlineHit) << "still going after " << kCaseDeadlineMs << " ms";
    EXPECT_LE(took, c.withinMs);
    const TransferResult& result = downloader.LastResult();
    EXPECT_EQ(result.code, c.code) << result.text;
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(FileExists(bad_));
    EXPECT_EQ(digest, "");
  }

  // A file of its own each time, so no earlier copy can pass for it.
  void ExpectGoodFile(CFileDownloader& downloader, const std::string& name) {
    const std::string bytes = TestBytes(name, 300000 + name.size() * 997);
    ASSERT_TRUE(demo_.PutFile("dlf/" + name, bytes));
    const std::wstring path = folder_ / (L"good\\" + Utf8ToWide(name));
    std::string digest;
    g_deadline = GetTickCount64() + kCaseDeadlineMs;
    EXPECT_TRUE(downloader.Fetch(kBounded, CDemoService::FilesUrl("dlf/" + name), path, &BoundedProgress, &digest))
        << downloader.LastResult().text << ", HTTP " << downloader.LastResult().status;
    EXPECT_EQ(downloader.LastResult().code, CURLE_OK);
    EXPECT_EQ(downloader.LastResult().status, 200);
    // Compared by digest, so a failure does not print the bytes.
    EXPECT_EQ(Md5Hex(ReadTestFile(path)), Md5Hex(bytes)) << "the file on disk is not the served one";
    EXPECT_EQ(digest, Md5Hex(bytes));
  }

  CDemoService demo_;
  CTestFolder folder_{L"download-file"};
  const std::wstring bad_ = folder_ / L"failed\\file.bin";
};

// A downloader of its own for each case, so one case's fault cannot pass
// for another's; a good file first leaves it with an open connection.
TEST_F(DownloadFileRecoveryTest, EachFailureIsFollowedByAGoodFileOnTheSameDownloader) {
  int index = 0;
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.what);
    CFileDownloader downloader;
    ExpectGoodFile(downloader, "before-" + std::to_string(index) + ".bin");
    ExpectFailure(downloader, c);
    ExpectGoodFile(downloader, "after-" + std::to_string(index++) + ".bin");
  }
}

TEST_F(DownloadFileRecoveryTest, FailuresInARowThenAGoodFile) {
  CFileDownloader downloader;
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.what);
    ExpectFailure(downloader, c);
  }
  ExpectGoodFile(downloader, "after-all.bin");
  ExpectGoodFile(downloader, "and-the-next.bin");
}

TEST(UrlPathEncode, KeepsUnreservedCharactersAndSlashesAndEncodesEveryOtherByte) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"Data/Paks/pak01.bin", "Data/Paks/pak01.bin"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"two words.bin", "two%20words.bin"},
      {"x#1.bin", "x%231.bin"},
      {"%41.bin", "%2541.bin"},
      {"q?.bin", "q%3F.bin"},
      {"a+b.bin", "a%2Bb.bin"},
      {"a\\b", "a%5Cb"},
      {"//lead/trail/", "//lead/trail/"},
      {":@!$&'()*,;=", "%3A%40%21%24%26%27%28%29%2A%2C%3B%3D"},
      {"\"<>[]^`{|}", "%22%3C%3E%5B%5D%5E%60%7B%7C%7D"},
      {"\xE8\xAF\xB4\xE6\x98\x8E.txt", "%E8%AF%B4%E6%98%8E.txt"},
      {std::string("a\0b", 3), "a%00b"},
      {"\x01\x1F\x7F\x80\xFF", "%01%1F%7F%80%FF"},
      {"\r\n\t", "%0D%0A%09"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlPathEncode(c.text), c.expected) << c.text;
}

TEST(UrlPathEncode, EveryByteIsKeptOrEncodedAlone) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool kept = isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    char hex[4] = {};
    snprintf(hex, sizeof hex, "%%%02X", byte);
    EXPECT_EQ(UrlPathEncode(std::string(1, c)), kept ? std::string(1, c) : std::string(hex)) << "byte " << byte;
  }
}

// Each name, encoded, fetches that very file from the file server, never the
// one its unencoded form would name (a decoy with other bytes is there too),
// and the server saw exactly the encoded path.
TEST(UrlPathEncode, EncodedNamesFetchExactlyThatFile) {
  CDemoService demo;
  ASSERT_TRUE(demo.Reset());
  struct Case {
    std::string name;
    std::string decoy;  // what the name would mean unencoded; may be empty
  };
  const Case cases[] = {
      {"two words.bin", ""},
      {"x#1.bin", "x"},
      {"%41.bin", "A.bin"},
      {"pct%20.bin", "pct .bin"},
      {"q?.bin", "q"},
      {"a+b.bin", "a b.bin"},
      {"\xE8\xAF\xB4\xE6\x98\x8E \xE6\x96\x87\xE4\xBB\xB6.txt", ""},
      {"semi;colon=1&2.bin", ""},
      {"~tilde-._.bin", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(demo.PutFile(ControlPath("dlf/names/" + c.name), TestBytes(c.name, 5000)));
    if (!c.decoy.empty()) {
      ASSERT_TRUE(demo.PutFile(ControlPath("dlf/names/" + c.decoy), "a decoy"));
    }
  }
  CTestFolder folder(L"download-names");
  CFileDownloader downloader;
  std::vector<std::string> paths;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string encoded = UrlPathEncode("dlf/names/" + c.name);
    paths.push_back("/" + encoded);
    const std::wstring local = folder / (L"file" + std::to_wstring(index++) + L".bin");
    std::string digest;
    g_deadline = GetTickCount64() + kCaseDeadlineMs;
    EXPECT_TRUE(downloader.Fetch(kBounded, CDemoService::FilesUrl(encoded), local, &BoundedProgress, &digest))
        << downloader.LastResult().text << ", HTTP " << downloader.LastResult().status;
    EXPECT_EQ(Md5Hex(ReadTestFile(local)), Md5Hex(TestBytes(c.name, 5000))) << "not the named file";
    EXPECT_EQ(digest, Md5Hex(TestBytes(c.name, 5000)));
  }
  Json::Value log;
  ASSERT_TRUE(demo.FilesLog(log));
  std::vector<std::string> requested;
  for (const Json::Value& entry : log) requested.push_back(entry["uri"].asString());
  EXPECT_EQ(requested, paths);
}

}  // namespace
