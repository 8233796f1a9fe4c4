#include "workers/FileList.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/JsonText.h"
#include "support/WorkerStop.h"
#include "tests/common/PeakWorkingSet.h"
#include "tests/workers/FileListTree.h"
#include "workers/JsonList.h"

namespace {

// The items as "file md5", joined with "|".
std::string Joined(const std::vector<DownloadItem>& items) {
  std::string joined;
  for (const DownloadItem& item : items) joined += (joined.empty() ? "" : "|") + item.file + " " + item.md5;
  return joined;
}

// A list of real size costs about its own size again, not a parsed tree of
// it (some 150 MiB for this one). Runs first, so the peak before it is the
// list text's.
TEST(FileList, AListOfRealSizeIsReadWithoutItsWholeTree) {
  const size_t files = 200000;
  std::string text = "[";
  for (size_t i = 0; i < files; ++i) {
    text += "{\"file\":\"data\\\\" + std::to_string(i % 97) + "\\\\asset_" + std::to_string(i) +
            ".pak\",\"md5\":\"0cc175b9c0f1b6a831c399e269772661\"},";
  }
  text.back() = ']';
  const size_t before = PeakWorkingSet();
  std::vector<DownloadItem> items;
  ASSERT_EQ(ReadFileListText(text, items), FileListReading::Read);
  const size_t grownMiB = (PeakWorkingSet() - before) >> 20;
  printf("%zu files in %zu bytes: peak grew by %zu MiB\n", items.size(), text.size(), grownMiB);
  ASSERT_EQ(items.size(), files);
  EXPECT_EQ(items[files - 1].file, "data\\" + std::to_string((files - 1) % 97) + "\\asset_199999.pak");
  EXPECT_LT(grownMiB, 64u);
}

TEST(FileList, EntriesReadAsTheWholeTreeReadsThem) {
  const struct {
    const char* text;
    FileListReading reading;
    const char* items;
  } kCases[] = {
      {"[]", FileListReading::Read, ""},
      {"{}", FileListReading::Read, ""},
      {R"([{"file":"a.pak","md5":"x"},{"md5":"y","file":"b.pak"}])", FileListReading::Read, "a.pak x|b.pak y"},
      // Entries that are no object, and members that are arrays or objects,
      // give empty texts; numbers give their decimal text.
      {R"([{"file":"a.pak"},3,"s",null,[{"file":"in"}],{"file":["a"],"md5":{"x":1}},{"file":12,"md5":1.5}])",
       FileListReading::Read, "a.pak | | | | | |12 1.5"},
      {R"([{"file":"a","md5":12345678901234567890},{"file":"b","md5":-0},{"file":"c","md5":1e2}])",
       FileListReading::Read, nullptr},
      // Nested arrays and objects inside an entry, and texts with brackets,
      // braces, commas and escaped quotes.
      {R"([{"x":[[{"file":"no"}],{"y":{}}],"file":"a{[,\"]}.pak","md5":"]}"},{"file":"b\\","md5":"\"}"}])",
       FileListReading::Read, "a{[,\"]}.pak ]}|b\\ \"}"},
      // White space everywhere, and a byte order mark.
      {"\xEF\xBB\xBF \r\n[ \t{ \"file\" :\n\"a.pak\" , \"md5\" : \"x\" } ,\r\n{\"file\":\"b.pak\"}\n]\n ",
       FileListReading::Read, "a.pak x|b.pak "},
      // An object's entries in the byte order of their names.
      {R"({"z":{"file":"first"},"a":{"file":"second"},"\u0062":{"file":"third"}})", FileListReading::Read,
       "second |third |first "},
      // A name given twice, at the root or inside an entry, is no JSON.
      {R"({"a":{"file":"x"},"a":{"file":"y"}})", FileListReading::NotJson, ""},
      {R"({"a":{"file":"x"},"\u0061":{"file":"y"}})", FileListReading::NotJson, ""},
      {R"([{"file":"a","file":"b"}])", FileListReading::NotJson, ""},
      {R"([{"file":"a"},{"file":"b","x":[{"k":1,"k":2}]}])", FileListReading::NotJson, ""},
      {R"([{"file":"a"},])", FileListReading::NotJson, ""},
      {"[{\"file\":\"a\"}] []", FileListReading::NotJson, ""},
      // No list, or entries of which none names a file.
      {R"({"code":404,"message":"not found"})", FileListReading::NotList, ""},
      {R"([{},{"md5":"x"},{"file":""}])", FileListReading::NotList, ""},
      {R"("[{\"file\":\"a\"}]")", FileListReading::NotList, ""},
      {"5", FileListReading::NotList, ""},
  };
  for (const auto& list : kCases) {
    SCOPED_TRACE(list.text);
    std::vector<DownloadItem> items{{"stale", "stale"}};
    EXPECT_EQ(ReadFileListText(list.text, items), list.reading);
    if (list.items) {
      EXPECT_EQ(Joined(items), list.items);
    }
    std::vector<DownloadItem> tree;
    EXPECT_EQ(TreeReading(list.text, tree), list.reading);
    EXPECT_EQ(Joined(items), Joined(tree));
  }
}

// A worker asked to stop leaves the list unread and keeps none of it.
TEST(FileList, AStopRequestEndsTheReadingOfALongList) {
  WorkerStopSignal stop;
  stop.requested = true;
  SetWorkerStopSignal(&stop);
  std::string text = "[";
  for (int i = 0; i < 5000; ++i) text += "{\"file\":\"f" + std::to_string(i) + "\",\"md5\":\"\"},";
  text.back() = ']';
  std::vector<DownloadItem> items;
  const FileListReading reading = ReadFileListText(text, items);
  SetWorkerStopSignal(nullptr);
  EXPECT_EQ(reading, FileListReading::Stopped);
  EXPECT_TRUE(items.empty());
  EXPECT_STREQ(FileListReadingText(reading), L"读取已停止");
}

}  // namespace
