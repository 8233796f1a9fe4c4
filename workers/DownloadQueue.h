#pragma once
// The files of the current download run, shared by the coordinator that
// fills the queue and the download workers that empty it.
#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "support/CriticalSection.h"

// One entry of the file list.
struct DownloadItem {
  std::string file;  // UTF-8 path under the client folder, "/" or "\\" separated; also the URL's tail
  std::string md5;   // expected digest, compared as text with the local file's
};

// Every access holds g_downloadQueueLock; use the functions below.
extern std::deque<DownloadItem> g_downloadQueue;
extern CCriticalSection g_downloadQueueLock;

// Set by the first worker of a run whose file fails, so the user is told once.
extern std::atomic<bool> g_fileFailureShown;

constexpr int kDownloadWorkerCount = 4;

// Replaces the whole queue in one step, so workers of an earlier run that
// are still taking items never see a half-filled list.
void ReplaceDownloadQueue(std::vector<DownloadItem> items);
// Items not yet taken by a worker.
int PendingDownloadCount();

// The in-flight mark of the item a worker fetches: while it is held, no
// other worker is given an item for the same file. A list may name a file
// twice (also in other letter cases or separators), and workers of an
// earlier run may still be fetching when a new run fills the queue.
class CDownloadInFlight {
 public:
  CDownloadInFlight() = default;
  ~CDownloadInFlight() { Release(); }
  CDownloadInFlight(const CDownloadInFlight&) = delete;
  CDownloadInFlight& operator=(const CDownloadInFlight&) = delete;
  void Release() noexcept;

 private:
  friend bool PopDownloadItem(DownloadItem& item, CDownloadInFlight& inFlight) noexcept;
  std::wstring key_;
  bool held_ = false;
};

// Releases inFlight's mark, then moves out the first item whose file no
// worker is fetching and marks that file in inFlight. False when no item
// can be taken: the queue is empty, or every file left is in flight (the
// worker fetching it takes the rest once it is done).
bool PopDownloadItem(DownloadItem& item, CDownloadInFlight& inFlight) noexcept;
