/*
 * Runs folder listings on a helper thread so that a worker stuck behind a slow drive can still
 * answer a stop request. On first use, List starts the thread. It then puts the folder in Shared
 * under the lock, signals asked and waits on answered. The thread lists the folder, stores the
 * names under the lock and signals back. The lister and the thread each hold Shared through a
 * shared_ptr, so whichever ends last frees it. Setting quit and then signalling asked makes the
 * thread return.
 */
#include "workers/FolderLister.h"

#include <windows.h>
#include <process.h>

#include "support/CriticalSection.h"
#include "support/ScopedHandles.h"
#include "support/WorkerStop.h"

std::vector<std::wstring> VisibleSubfolders(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry = {};
  CFindHandle find(FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
  if (!find.Valid()) return names;
  do {
    const DWORD skipped = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // Plain files and folders marked hidden or system are skipped; "." and ".." are dropped below.
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (entry.dwFileAttributes & skipped)) continue;
    std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find.Get(), &entry));
  return names;
}

// What the worker and the listing thread share; the thread keeps it alive
// for as long as it runs, which may be longer than the lister.
struct CFolderLister::Shared {
  explicit Shared(FolderListing list) : listing(list) {}
  const FolderListing listing;
  CCriticalSection lock;
  // Both events are auto-reset, so each SetEvent releases one wait: one request, one answer.
  CScopedHandle asked{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  CScopedHandle answered{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  bool started = false;
  bool quit = false;                // lock
  std::wstring folder;              // lock
  std::vector<std::wstring> names;  // lock

  static unsigned __stdcall Run(void* parameter);
  bool Start(const std::shared_ptr<Shared>& self);
};

unsigned __stdcall CFolderLister::Shared::Run(void* parameter) {
  // The thread takes its own reference out of the heap copy that Start made, then frees that copy.
  auto* handOver = static_cast<std::shared_ptr<Shared>*>(parameter);
  std::shared_ptr<Shared> shared = std::move(*handOver);
  delete handOver;
  for (;;) {
    WaitForSingleObject(shared->asked.Get(), INFINITE);
    std::wstring folder;
    {
      CAutoLock lock(shared->lock);
      if (shared->quit) return 0;
      folder = shared->folder;
    }
    std::vector<std::wstring> names;
    try {
      names = shared->listing(folder);
    } catch (...) {
      names.clear();
    }
    {
      CAutoLock lock(shared->lock);
      shared->names = std::move(names);
    }
    SetEvent(shared->answered.Get());
  }
}

bool CFolderLister::Shared::Start(const std::shared_ptr<Shared>& self) {
  if (!asked.Valid() || !answered.Valid()) return false;
  // The reference passes to the thread on the heap; if the thread cannot be created, handOver
  // frees it here.
  auto handOver = std::make_unique<std::shared_ptr<Shared>>(self);
  const uintptr_t thread = _beginthreadex(nullptr, 0, &Shared::Run, handOver.get(), 0, nullptr);
  if (!thread) return false;
  handOver.release();
  // Only the thread's handle is closed; the thread keeps running.
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

CFolderLister::CFolderLister(FolderListing listing) : shared_(std::make_shared<Shared>(listing)) {}

CFolderLister::~CFolderLister() {
  // Without a thread, nothing waits on asked, so there is nothing to signal.
  if (!shared_->started) return;
  {
    CAutoLock lock(shared_->lock);
    shared_->quit = true;
  }
  SetEvent(shared_->asked.Get());
}

bool CFolderLister::List(const std::wstring& folder, std::vector<std::wstring>& names) {
  names.clear();
  if (WorkerStopRequested()) return false;
  if (!shared_->started) shared_->started = shared_->Start(shared_);
  // Without a thread of its own the listing runs here, as it always could.
  if (!shared_->started) {
    names = shared_->listing(folder);
    return !WorkerStopRequested();
  }
  {
    CAutoLock lock(shared_->lock);
    shared_->folder = folder;
  }
  SetEvent(shared_->asked.Get());
  if (!WorkerWait(shared_->answered.Get(), INFINITE)) {
    // The listing goes on without us; the thread ends when it is done.
    CAutoLock lock(shared_->lock);
    shared_->quit = true;
    return false;
  }
  CAutoLock lock(shared_->lock);
  // The move empties the shared names for the next answer.
  names = std::move(shared_->names);
  return true;
}
