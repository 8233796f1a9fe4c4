// The file list into the items of a download run. Bytes only: the names stay
// UTF-8 here; their wide form is client_path_fuzz's.
//
// Invariants: the list read entry by entry gives what the whole list parsed
// as one tree gives: the same result and, when read, one item per entry of
// the JSON with the same "file" and "md5" in the same order. A worker asked
// to stop reads a list with entries as stopped, with no items, and any
// other text as it would otherwise.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "StopRequested.h"
#include "support/JsonRootEntries.h"
#include "support/JsonText.h"
#include "tests/workers/FileListTree.h"
#include "workers/FileList.h"
#include "workers/JsonList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<DownloadItem> items{{"stale", "stale"}};
  const FileListReading reading = ReadFileListText(text, items);
  FUZZ_CHECK(reading != FileListReading::Unreadable && reading != FileListReading::TooLarge &&
                 reading != FileListReading::Stopped,
             "a small list in memory was not read");
  FUZZ_CHECK(reading == FileListReading::Read || items.empty(), "a list not taken left items");
  std::vector<DownloadItem> tree;
  FUZZ_CHECK(TreeReading(text, tree) == reading, "entry by entry and the whole tree disagree on the list");
  FUZZ_CHECK(items.size() == tree.size(), "entry by entry and the whole tree count differently");
  for (size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(items[i].file == tree[i].file && items[i].md5 == tree[i].md5, "an item differs from the tree's");
  }
  std::vector<JsonSpan> entries;
  const bool anyEntry = JsonRootEntries(text, entries) == JsonRootReading::List && !entries.empty();
  CStopRequested stop;
  const FileListReading stopped = ReadFileListText(text, items);
  FUZZ_CHECK(
      stopped == (anyEntry ? FileListReading::Stopped : reading) && (stopped == FileListReading::Read || items.empty()),
      "a stop request was not kept to");
  return 0;
}
