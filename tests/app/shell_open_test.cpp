// What open_in_browser hands to the shell, seen through a recorder in the
// shell's place: web addresses only, every other text logged and dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ShellOpen.h"
#include "tests/common/TestLog.h"

namespace {

const wchar_t kRefusedLine[] = L"不是网页地址，未打开：";

std::vector<std::wstring> g_opened;

void RecordUrl(const std::wstring& url) { g_opened.push_back(url); }

class ShellOpenTest : public testing::Test {
 protected:
  void SetUp() override { set_url_opener(&RecordUrl); }
  void TearDown() override { set_url_opener(nullptr); }

  CTestLog log_{L"shell_open"};
};

TEST_F(ShellOpenTest, OnlyWebAddressesReachTheShell) {
  enum Outcome { kOpened, kRefused, kIgnored };
  struct Case {
    const wchar_t* url;
    Outcome outcome;
  } const cases[] = {
      {L"http://127.0.0.1:18080/news/1.html", kOpened},
      {L"HTTPS://EXAMPLE.COM/A?B=1", kOpened},
      {L"hTTp://example.com/%20a", kOpened},
      {L"C:\\Windows\\notepad.exe", kRefused},
      {L"\\\\server\\share\\x.exe", kRefused},
      {L"file:///C:/x", kRefused},
      {L"notepad", kRefused},
      {L"javascript:alert(1)", kRefused},
      {L"http:example.com", kRefused},
      {L"httpx://example.com", kRefused},
      // Blanks around an address are refused, not trimmed.
      {L"  http://example.com", kRefused},
      {L"http://example.com ", kRefused},
      {L"http://example.com/\n", kRefused},
      // A quote would end the browser's quoted argument early.
      {L"http://example.com/\" --new-window file:///C:/x", kRefused},
      {L"", kIgnored},
  };
  for (const Case& c : cases) {
    const std::wstring url = c.url;
    SCOPED_TRACE(std::string(url.begin(), url.end()));
    g_opened.clear();
    const size_t logged = log_.Lines().size();
    open_in_browser(url);
    const std::vector<std::wstring> lines = log_.Lines();
    EXPECT_EQ(g_opened, c.outcome == kOpened ? std::vector<std::wstring>{url} : std::vector<std::wstring>{});
    ASSERT_EQ(lines.size(), logged + (c.outcome == kRefused ? 1 : 0));
    if (c.outcome == kRefused) {
      EXPECT_NE(lines.back().find(kRefusedLine + url), std::wstring::npos) << lines.back();
    }
  }
}

}  // namespace
