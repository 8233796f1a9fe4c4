#pragma once
// Reading the downloaded file list into the items of a download run.
#include <string>
#include <vector>

#include "workers/DownloadQueue.h"

// Why a list was not taken. Anything but Read ends the run with the list
// failure, as a list that cannot be fetched does.
enum class FileListReading {
  Read,        // the items are the list's entries
  Unreadable,  // the file cannot be opened or read whole
  TooLarge,    // over kMaxFileListBytes
  NotJson,     // the strict reader refuses it
  NotList,     // JSON, but no list: neither an array nor an object, or
               // entries of which none names a file
  Stopped,     // the worker was asked to stop while reading
};

// One item per entry, in list order ("file" and "md5" as texts; an entry
// that is not an object, or a member that is an array or an object, gives
// empty texts, which the worker refuses as a path). items is empty unless
// the result is Read. Never throws.
FileListReading ReadFileListText(const std::string& text, std::vector<DownloadItem>& items) noexcept;
// The same for the list's local copy, refusing a file over the limit
// before reading it.
FileListReading ReadFileListFile(const std::wstring& path, std::vector<DownloadItem>& items) noexcept;
// The reason for the log, e.g. "不是JSON".
const wchar_t* FileListReadingText(FileListReading reading);
