// What the platform itself charges to check a client file by file: opens,
// reads to the end and closes every listed file with four threads, as the
// download workers do, and nothing else (no digest, no reports). The
// listed paths are relative to the root, one a line, with forward slashes.
// Prints "<files> <bytes> <read s>", the read phase timed from the threads'
// start to the last one's end; exits 1 when any file could not be read.
//
//   read_floor <root folder> <path list>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/FileSystem.h"
#include "support/ScopedHandles.h"
#include "support/Text.h"

namespace {

constexpr int kThreadCount = 4;
constexpr DWORD kReadBytes = 1024 * 1024;     // the workers check a file in chunks of this size
constexpr size_t kMaxListBytes = 256u << 20;  // far beyond a list of 200,000 paths (about 6 MB)

double Seconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Full Windows paths of the listed files, built before the timing starts.
std::vector<std::wstring> ListedPaths(std::wstring root, const std::string& listing) {
  if (!root.empty() && root.back() != L'\\') root += L'\\';
  std::vector<std::wstring> paths;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::wstring path = root + Utf8ToWide(line);
    for (wchar_t& c : path) {
      if (c == L'/') c = L'\\';
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

// Reads one file to its end with the caller's buffer; the error of the
// open or read that failed, else ERROR_SUCCESS.
DWORD ReadToEnd(const std::wstring& path, std::vector<char>& buffer, unsigned long long& bytes) {
  // Opened as the workers' check opens a client file.
  CScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) return GetLastError();
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), buffer.data(), kReadBytes, &read, nullptr)) return GetLastError();
    if (read == 0) return ERROR_SUCCESS;
    bytes += read;
  }
}

struct ReadTotals {
  std::atomic<size_t> next{0};
  std::atomic<unsigned long long> bytes{0};
  std::atomic<size_t> read{0};
  std::atomic<size_t> failed{0};
};

void ReadThread(const std::vector<std::wstring>& paths, ReadTotals& totals) {
  std::vector<char> buffer(kReadBytes);
  unsigned long long bytes = 0;
  size_t read = 0;
  for (size_t i = totals.next++; i < paths.size(); i = totals.next++) {
    const DWORD error = ReadToEnd(paths[i], buffer, bytes);
    if (error == ERROR_SUCCESS) {
      ++read;
    } else if (totals.failed++ == 0) {
      std::fwprintf(stderr, L"cannot read %ls (error %lu)\n", paths[i].c_str(), error);
    }
  }
  totals.bytes += bytes;
  totals.read += read;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fwprintf(stderr, L"usage: read_floor <root folder> <path list>\n");
    return 2;
  }
  std::string listing;
  if (ReadFileUpTo(argv[2], kMaxListBytes, listing) != FileRead::Read) {
    std::fwprintf(stderr, L"cannot read the list %ls (missing, unreadable or over 256 MiB)\n", argv[2]);
    return 2;
  }
  const std::vector<std::wstring> paths = ListedPaths(argv[1], listing);
  ReadTotals totals;
  const double start = Seconds();
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreadCount; ++i) threads.emplace_back(ReadThread, std::cref(paths), std::ref(totals));
    for (std::thread& thread : threads) thread.join();
  }
  const double seconds = Seconds() - start;
  std::printf("%zu %llu %.3f\n", totals.read.load(), totals.bytes.load(), seconds);
  if (totals.failed != 0) {
    std::fwprintf(stderr, L"%zu of %zu files could not be read\n", totals.failed.load(), paths.size());
    return 1;
  }
  return 0;
}
