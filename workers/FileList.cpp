#include "workers/FileList.h"

#include <json/value.h>

#include "support/FileSystem.h"
#include "support/InputLimits.h"
#include "support/JsonRootEntries.h"
#include "support/JsonText.h"
#include "support/WorkerStop.h"

namespace {

const size_t kEntriesBetweenStopChecks = 1024;

}  // namespace

FileListReading ReadFileListText(const std::string& text, std::vector<DownloadItem>& items) noexcept {
  items.clear();
  try {
    if (text.size() > kMaxFileListBytes) return FileListReading::TooLarge;
    // The entries are parsed one at a time: a tree of the whole list
    // would cost several times the list's own size.
    std::vector<JsonSpan> entries;
    switch (JsonRootEntries(text, entries)) {
      case JsonRootReading::List: break;
      case JsonRootReading::NotJson: return FileListReading::NotJson;
      case JsonRootReading::NotList: return FileListReading::NotList;
    }
    items.reserve(entries.size());
    bool anyFile = false;
    CCheckedJsonReader reader;
    Json::Value entry;
    for (const JsonSpan& span : entries) {
      // A list of a million entries takes a while to read.
      if (items.size() % kEntriesBetweenStopChecks == 0 && WorkerStopRequested()) {
        items.clear();
        return FileListReading::Stopped;
      }
      if (!reader.parse(text.data() + span.begin, text.data() + span.end, entry)) {
        items.clear();
        return FileListReading::NotJson;
      }
      items.push_back({JsonMemberTextOrEmpty(entry, "file"), JsonMemberTextOrEmpty(entry, "md5")});
      anyFile = anyFile || !items.back().file.empty();
    }
    // Entries of which none names a file (an error object such as
    // {"code": 404, "message": "..."} served in the list's place) are no
    // list; a single bad entry of a list still fails only itself.
    if (!items.empty() && !anyFile) {
      items.clear();
      return FileListReading::NotList;
    }
    return FileListReading::Read;
  } catch (...) {
    // Out of memory for the entries: the list cannot be taken.
    items.clear();
    return FileListReading::Unreadable;
  }
}

FileListReading ReadFileListFile(const std::wstring& path, std::vector<DownloadItem>& items) noexcept {
  items.clear();
  try {
    std::string text;
    switch (ReadFileUpTo(path, kMaxFileListBytes, text)) {
      case FileRead::Read: return ReadFileListText(text, items);
      case FileRead::TooLarge: return FileListReading::TooLarge;
      case FileRead::Unreadable: break;
    }
  } catch (...) {
  }
  return FileListReading::Unreadable;
}

const wchar_t* FileListReadingText(FileListReading reading) {
  switch (reading) {
    case FileListReading::Read: return L"已读取";
    case FileListReading::Unreadable: return L"无法读取";
    case FileListReading::TooLarge: return L"超过32MiB上限";
    case FileListReading::NotJson: return L"不是JSON";
    case FileListReading::NotList: return L"不是文件列表";
    case FileListReading::Stopped: return L"读取已停止";
  }
  return L"";
}
