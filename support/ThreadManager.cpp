#include "support/ThreadManager.h"

#include <process.h>

#include <atomic>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "support/CriticalSection.h"
#include "support/LogFile.h"
#include "support/ScopedHandles.h"
#include "support/Text.h"
#include "support/WorkerStop.h"

namespace {

// How long a thread that has left its function, or was told to skip it,
// gets for its own bookkeeping once the stop wait is over.
const DWORD kBookkeepingWaitMs = 1000;

std::atomic<bool> g_anyAbandoned{false};

// Where a worker thread is; moved only by compare-and-swap so the thread
// and TerminateAll agree on who goes on.
enum Phase : int { kNotStarted, kInFunction, kFunctionDone, kSkip, kAbandoned };

bool Advance(std::atomic<int>& phase, int from, int to) { return phase.compare_exchange_strong(from, to); }

DWORD RemainingMs(ULONGLONG deadline) {
  ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

HANDLE BeginSuspendedThread(ThreadEntryFunction entry, void* parameter, unsigned* id) {
  return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, entry, parameter, CREATE_SUSPENDED, id));
}

// The stop request of the workers started before the next TerminateAll.
struct StopGeneration {
  StopGeneration() : event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) { signal.event = event.Get(); }
  void Raise() {
    signal.requested.store(true, std::memory_order_release);
    SetEvent(event.Get());
  }
  CScopedHandle event;
  WorkerStopSignal signal;
};

struct OwnedArgument {
  void* value = nullptr;
  ArgumentDeleter deleter = nullptr;
  void Free() const {
    if (deleter) deleter(value);
  }
};

// One worker, shared by the tables and its thread.
struct WorkerRecord {
  WorkerFunction function = nullptr;
  const wchar_t* name = nullptr;
  std::atomic<int> phase{kNotStarted};
  std::shared_ptr<StopGeneration> stop;
};

std::wstring WorkerName(const WorkerRecord& worker) {
  if (worker.name) return worker.name;
  wchar_t text[32] = {};
  swprintf(text, 32, L"%p", reinterpret_cast<void*>(worker.function));
  return text;
}

// An exception out of a worker ends that worker, not the process.
void RunGuarded(const WorkerRecord& worker, void* argument) noexcept {
  std::wstring what;
  try {
    worker.function(argument);
    return;
  } catch (const std::exception& error) {
    what = AnsiToWide(error.what());
  } catch (...) {
    what = L"?";
  }
  try {
    LOG_LINE(L"工作线程%s因异常结束：%s", WorkerName(worker).c_str(), what.c_str());
  } catch (...) {
  }
}

struct Snapshot {
  DWORD id;
  CScopedHandle handle;  // a duplicate: the record's own may be closed meanwhile
};

}  // namespace

struct CWindowMultiThreadManager::Shared : std::enable_shared_from_this<Shared> {
  ~Shared() {
    for (auto& entry : handles) CloseHandle(entry.second);
  }

  // Locks are taken in the order 1, 2, 3 whenever more than one is held.
  CCriticalSection handlesLock;    // 1
  CCriticalSection functionsLock;  // 2
  CCriticalSection argumentsLock;  // 3
  std::map<DWORD, HANDLE> handles;
  std::map<DWORD, std::shared_ptr<WorkerRecord>> functions;  // and current: lock 2
  std::map<DWORD, OwnedArgument> arguments;
  std::shared_ptr<StopGeneration> current = std::make_shared<StopGeneration>();
  SuspendedThreadMaker maker = &BeginSuspendedThread;
  std::atomic<size_t> abandoned{0};

  static unsigned __stdcall ThreadEntry(void* parameter);
  void RunCurrentThread();
  DWORD Start(WorkerFunction function, const OwnedArgument& argument, const wchar_t* name);
  void Record(DWORD id, HANDLE handle, std::shared_ptr<WorkerRecord> worker, const OwnedArgument& argument);
  void Remove(DWORD id);
  // Removes the thread's argument from the records and hands it over.
  OwnedArgument TakeArgument(DWORD id);
  std::vector<Snapshot> RaiseStopAndSnapshot();
  // The workers still inside their function are abandoned; the others are
  // given back, to wait for.
  std::vector<Snapshot> AbandonStillInFunction(std::vector<Snapshot> threads);
};

unsigned __stdcall CWindowMultiThreadManager::Shared::ThreadEntry(void* parameter) {
  auto* handOver = static_cast<std::shared_ptr<Shared>*>(parameter);
  std::shared_ptr<Shared> shared = std::move(*handOver);
  delete handOver;
  shared->RunCurrentThread();
  return 0;
}

void CWindowMultiThreadManager::Shared::RunCurrentThread() {
  const DWORD id = GetCurrentThreadId();
  std::shared_ptr<WorkerRecord> worker;
  {
    CAutoLock lock2(functionsLock);
    auto found = functions.find(id);
    if (found != functions.end()) worker = found->second;
  }
  void* argument = nullptr;
  {
    CAutoLock lock3(argumentsLock);
    auto found = arguments.find(id);
    if (found != arguments.end()) argument = found->second.value;
  }
  if (worker && Advance(worker->phase, kNotStarted, kInFunction)) {
    SetWorkerStopSignal(&worker->stop->signal);
    RunGuarded(*worker, argument);
    SetWorkerStopSignal(nullptr);
    // Abandoned meanwhile: the records, and the id, are no longer this
    // thread's, and the argument stays where it is.
    if (!Advance(worker->phase, kInFunction, kFunctionDone)) return;
  }
  // Whether the function ran or was skipped, its argument is done with.
  TakeArgument(id).Free();
  Remove(id);
}

DWORD CWindowMultiThreadManager::Shared::Start(WorkerFunction function, const OwnedArgument& argument,
                                               const wchar_t* name) {
  auto worker = std::make_shared<WorkerRecord>();
  worker->function = function;
  worker->name = name;
  SuspendedThreadMaker make = nullptr;
  {
    CAutoLock lock2(functionsLock);
    worker->stop = current;
    make = maker;
  }
  // Without its stop request a worker could never be asked to end.
  if (!worker->stop || !worker->stop->event.Valid()) return 0;
  auto handOver = std::make_unique<std::shared_ptr<Shared>>(shared_from_this());
  unsigned id = 0;
  HANDLE handle = make(&Shared::ThreadEntry, handOver.get(), &id);
  if (!handle) return 0;
  bool recorded = false;
  try {
    Record(id, handle, worker, argument);
    recorded = true;
  } catch (...) {
  }
  if (recorded && ResumeThread(handle) != static_cast<DWORD>(-1)) {
    handOver.release();  // the thread's now
    return id;
  }
  // It never ran, so ending it is safe; its records go and the caller
  // keeps the argument.
  TerminateThread(handle, 0);
  WaitForSingleObject(handle, INFINITE);
  if (recorded) {
    TakeArgument(id);
    Remove(id);
  } else {
    Remove(id);
    CloseHandle(handle);
  }
  return 0;
}

void CWindowMultiThreadManager::Shared::Record(DWORD id, HANDLE handle, std::shared_ptr<WorkerRecord> worker,
                                               const OwnedArgument& argument) {
  CAutoLock lock1(handlesLock);
  CAutoLock lock2(functionsLock);
  CAutoLock lock3(argumentsLock);
  functions[id] = std::move(worker);
  arguments[id] = argument;
  handles[id] = handle;
}

CWindowMultiThreadManager::CWindowMultiThreadManager(DWORD stopWaitMs)
    : stopWaitMs_(stopWaitMs), shared_(std::make_shared<Shared>()) {}

CWindowMultiThreadManager::~CWindowMultiThreadManager() { TerminateAll(); }

DWORD CWindowMultiThreadManager::StartThread(WorkerFunction function, void* argument, ArgumentDeleter deleter,
                                             const wchar_t* name) {
  const OwnedArgument owned{argument, deleter};
  DWORD id = 0;
  try {
    id = shared_->Start(function, owned, name);
  } catch (...) {
  }
  if (id == 0) owned.Free();
  return id;
}

void CWindowMultiThreadManager::RemoveThread(DWORD id) { shared_->Remove(id); }

void CWindowMultiThreadManager::Shared::Remove(DWORD id) {
  CAutoLock lock1(handlesLock);
  auto handle = handles.find(id);
  if (handle != handles.end()) {
    CloseHandle(handle->second);
    handles.erase(handle);
  }
  CAutoLock lock2(functionsLock);
  functions.erase(id);
  CAutoLock lock3(argumentsLock);
  arguments.erase(id);
}

OwnedArgument CWindowMultiThreadManager::Shared::TakeArgument(DWORD id) {
  CAutoLock lock3(argumentsLock);
  auto found = arguments.find(id);
  if (found == arguments.end()) return OwnedArgument();
  OwnedArgument owned = found->second;
  arguments.erase(found);
  return owned;
}

void CWindowMultiThreadManager::TerminateAll() {
  std::vector<Snapshot> threads;
  try {
    threads = shared_->RaiseStopAndSnapshot();
  } catch (...) {
    // The stop is raised before anything can fail; only the wait is lost.
  }
  ULONGLONG deadline = GetTickCount64() + stopWaitMs_;
  for (const Snapshot& thread : threads) WaitForSingleObject(thread.handle.Get(), RemainingMs(deadline));
  threads = shared_->AbandonStillInFunction(std::move(threads));
  deadline = GetTickCount64() + kBookkeepingWaitMs;
  for (const Snapshot& thread : threads) WaitForSingleObject(thread.handle.Get(), RemainingMs(deadline));
}

std::vector<Snapshot> CWindowMultiThreadManager::Shared::RaiseStopAndSnapshot() {
  std::vector<Snapshot> threads;
  CAutoLock lock1(handlesLock);
  CAutoLock lock2(functionsLock);
  current->Raise();
  // Workers started from now on answer to a stop request of their own.
  current = std::make_shared<StopGeneration>();
  threads.reserve(handles.size());
  for (auto& entry : handles) {
    // A thread the system is still starting is told to skip its function.
    auto worker = functions.find(entry.first);
    if (worker != functions.end()) Advance(worker->second->phase, kNotStarted, kSkip);
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), entry.second, GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS)) {
      threads.push_back({entry.first, CScopedHandle(copy)});
    }
  }
  return threads;
}

std::vector<Snapshot> CWindowMultiThreadManager::Shared::AbandonStillInFunction(std::vector<Snapshot> threads) {
  std::vector<Snapshot> finishing;
  std::vector<std::wstring> names;
  try {
    CAutoLock lock1(handlesLock);
    CAutoLock lock2(functionsLock);
    CAutoLock lock3(argumentsLock);
    for (Snapshot& thread : threads) {
      if (WaitForSingleObject(thread.handle.Get(), 0) == WAIT_OBJECT_0) continue;
      auto worker = functions.find(thread.id);
      if (worker == functions.end() || !Advance(worker->second->phase, kInFunction, kAbandoned)) {
        finishing.push_back(std::move(thread));
        continue;
      }
      // Left to run: never ended, never touched again. Its argument is not
      // freed, as it may still use it.
      ++abandoned;
      g_anyAbandoned.store(true);
      names.push_back(WorkerName(*worker->second));
      auto handle = handles.find(thread.id);
      if (handle != handles.end()) {
        CloseHandle(handle->second);
        handles.erase(handle);
      }
      functions.erase(worker);
      arguments.erase(thread.id);
    }
  } catch (...) {
  }
  for (const std::wstring& name : names) LOG_LINE(L"工作线程%s在停止等待内未结束，已放弃", name.c_str());
  return finishing;
}

size_t CWindowMultiThreadManager::RecordedCount() {
  CAutoLock lock1(shared_->handlesLock);
  CAutoLock lock2(shared_->functionsLock);
  CAutoLock lock3(shared_->argumentsLock);
  return shared_->handles.size() + shared_->functions.size() + shared_->arguments.size();
}

size_t CWindowMultiThreadManager::AbandonedCount() const { return shared_->abandoned.load(); }

void CWindowMultiThreadManager::SetThreadMaker(SuspendedThreadMaker maker) {
  CAutoLock lock2(shared_->functionsLock);
  shared_->maker = maker ? maker : &BeginSuspendedThread;
}

bool AnyWorkerAbandoned() { return g_anyAbandoned.load(); }
