#include "workers/DownloadQueue.h"

#include <windows.h>

#include <iterator>
#include <set>
#include <utility>

#include "support/Text.h"

std::deque<DownloadItem> g_downloadQueue;
CCriticalSection g_downloadQueueLock;
std::atomic<bool> g_fileFailureShown{false};

namespace {

// Files being fetched, as InFlightKey gives them; guarded by
// g_downloadQueueLock.
std::set<std::wstring> g_filesInFlight;

// One key for every spelling Windows takes for the same file: either
// separator, any letter case.
std::wstring InFlightKey(const DownloadItem& item) {
  std::wstring key = Utf8ToWide(item.file);
  for (wchar_t& c : key) {
    if (c == L'/') c = L'\\';
  }
  if (!key.empty()) CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace

void ReplaceDownloadQueue(std::vector<DownloadItem> items) {
  CAutoLock lock(g_downloadQueueLock);
  g_downloadQueue.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

void CDownloadInFlight::Release() noexcept {
  if (!held_) return;
  CAutoLock lock(g_downloadQueueLock);
  g_filesInFlight.erase(key_);
  held_ = false;
}

bool PopDownloadItem(DownloadItem& item, CDownloadInFlight& inFlight) noexcept {
  inFlight.Release();
  try {
    CAutoLock lock(g_downloadQueueLock);
    for (auto it = g_downloadQueue.begin(); it != g_downloadQueue.end(); ++it) {
      std::wstring key = InFlightKey(*it);
      if (!g_filesInFlight.insert(key).second) continue;
      inFlight.key_.swap(key);
      inFlight.held_ = true;
      item = std::move(*it);
      g_downloadQueue.erase(it);
      return true;
    }
  } catch (...) {
    // No memory for a key: the worker ends, and the items stay for others.
  }
  return false;
}

int PendingDownloadCount() {
  CAutoLock lock(g_downloadQueueLock);
  return static_cast<int>(g_downloadQueue.size());
}
