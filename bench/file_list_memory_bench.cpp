// The memory the download run's list costs. "write <entries> <file>" writes
// a file list of that many entries (one real list's form: a path of about
// 40 bytes and a digest each, 200,000 entries in about 15 MB); "read
// <file>" reads it as the coordinator does, then fills the download queue
// from it, and prints the process's peak working set and peak private bytes
// (MiB) at the start, after the list was read and after the queue was
// filled. Each size runs in a process of its own, as peaks only grow.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "workers/DownloadQueue.h"
#include "workers/FileList.h"

namespace {

double Mib(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void PrintPeaks(const char* when) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  std::printf("%s: peak working set %.1f MiB, peak private %.1f MiB\n", when, Mib(counters.PeakWorkingSetSize),
              Mib(counters.PeakPagefileUsage));
}

int Write(size_t entries, const std::wstring& path) {
  std::string text = "[";
  for (size_t i = 0; i < entries; ++i) {
    text += "{\"file\":\"data\\\\\xE5\x9C\xB0\xE5\x9B\xBE\\\\" + std::to_string(i % 97) + "\\\\asset_" +
            std::to_string(i) + ".pak\",\"md5\":\"0cc175b9c0f1b6a831c399e269772661\"},";
  }
  if (entries > 0) text.pop_back();
  text += "]";
  std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path.c_str(), L"wb"), &std::fclose);
  if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() || std::fflush(file.get()) != 0) {
    std::fwprintf(stderr, L"cannot write %ls\n", path.c_str());
    return 1;
  }
  std::printf("%zu entries, %zu bytes\n", entries, text.size());
  return 0;
}

int Read(const std::wstring& path) {
  PrintPeaks("start");
  std::vector<DownloadItem> items;
  const FileListReading reading = ReadFileListFile(path, items);
  if (reading != FileListReading::Read) {
    std::fwprintf(stderr, L"%ls: %ls\n", path.c_str(), FileListReadingText(reading));
    return 1;
  }
  const size_t count = items.size();
  PrintPeaks("list read");
  ReplaceDownloadQueue(std::move(items));
  std::printf("%zu items queued\n", count);
  PrintPeaks("queue filled");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[1]) == L"write") return Write(std::wcstoul(argv[2], nullptr, 10), argv[3]);
  if (argc == 3 && std::wstring(argv[1]) == L"read") return Read(argv[2]);
  std::fwprintf(stderr, L"usage: file_list_memory_bench write <entries> <file> | read <file>\n");
  return 2;
}
