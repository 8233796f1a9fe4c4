#pragma once
// Runs each background task on a thread of its own and remembers the thread
// while it runs, so the owning window can stop whatever is left at teardown.
// No running thread is ever ended by force: one that does not return within
// the stop wait is abandoned (left to run, never touched again) and the
// program ends around it.
#include <windows.h>

#include <memory>

typedef void (*WorkerFunction)(void* argument);
// Frees a worker's argument.
typedef void (*ArgumentDeleter)(void* argument);
// The thread entry every worker starts in.
typedef unsigned(__stdcall* ThreadEntryFunction)(void* parameter);
// Makes a suspended thread that will run entry(parameter) and gives its id;
// null when no thread can be made. _beginthreadex in the program; a test
// puts in one that fails.
typedef HANDLE (*SuspendedThreadMaker)(ThreadEntryFunction entry, void* parameter, unsigned* id);

class CWindowMultiThreadManager {
 public:
  // How long TerminateAll waits for workers to end by themselves.
  static constexpr DWORD kDefaultStopWaitMs = 3000;

  explicit CWindowMultiThreadManager(DWORD stopWaitMs = kDefaultStopWaitMs);
  // Stops what still runs (TerminateAll) before the tables go.
  virtual ~CWindowMultiThreadManager();
  CWindowMultiThreadManager(const CWindowMultiThreadManager&) = delete;
  CWindowMultiThreadManager& operator=(const CWindowMultiThreadManager&) = delete;

  // The id the worker sees as its own; 0 when no thread could be made, and
  // then the function never runs. With a deleter the manager owns the
  // argument from here on: it is freed when the function returns, when the
  // thread is told to skip it, or at once when no thread could be made;
  // an abandoned worker keeps it. Without one the argument stays the
  // caller's. name is what the log calls the worker.
  DWORD StartThread(WorkerFunction function, void* argument, ArgumentDeleter deleter = nullptr,
                    const wchar_t* name = nullptr);
  // Asks every worker to stop (WorkerStopRequested, WorkerPause) and waits
  // for them within the stop wait; a thread not yet in its function never
  // runs it. A worker still inside its function after the wait is
  // abandoned and logged. Workers started afterwards run normally.
  void TerminateAll();
  void RemoveThread(DWORD id);

  // How many records the tables hold; for tests and diagnostics.
  size_t RecordedCount();
  // How many workers this manager has abandoned.
  size_t AbandonedCount() const;
  // For tests: how later threads are made (null: the runtime's own).
  void SetThreadMaker(SuspendedThreadMaker maker);

  struct Shared;

 private:
  const DWORD stopWaitMs_;
  // Shared with every thread the manager starts, so a worker that outlives
  // the manager (abandoned) still finds its records and its stop request.
  std::shared_ptr<Shared> shared_;
};

// True once any manager of the process has abandoned a worker: whatever
// that worker may be inside (a library, a lock) must not be torn down, so
// the process ends without its usual clean-up.
bool AnyWorkerAbandoned();

// Starts worker on a thread of threads with argument owned by the manager;
// the worker borrows it as an Argument*. 0 when no thread could be made.
template <class Argument>
DWORD StartWorker(CWindowMultiThreadManager& threads, WorkerFunction worker, std::unique_ptr<Argument> argument,
                  const wchar_t* name = nullptr) {
  return threads.StartThread(
      worker, argument.release(), [](void* value) { delete static_cast<Argument*>(value); }, name);
}
