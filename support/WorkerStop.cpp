/*
 * Each thread points at its manager's stop signal; with none, pauses and waits are plain Windows
 * waits that nothing can cut short.
 */
#include "support/WorkerStop.h"

namespace {
thread_local const WorkerStopSignal* t_stop = nullptr;
}  // namespace

// The acquire load pairs with the release store made when the stop is raised.
bool WorkerStopRequested() { return t_stop && t_stop->requested.load(std::memory_order_acquire); }

bool WorkerPause(DWORD milliseconds) {
  if (!t_stop) {
    Sleep(milliseconds);
    return true;
  }
  return WaitForSingleObject(t_stop->event, milliseconds) == WAIT_TIMEOUT;
}

bool WorkerWait(HANDLE handle, DWORD milliseconds) {
  if (!t_stop) return WaitForSingleObject(handle, milliseconds) == WAIT_OBJECT_0;
  // The stop is looked at first, so a stop already requested wins.
  const HANDLE handles[] = {t_stop->event, handle};
  // Only WAIT_OBJECT_0 + 1 means handle; the stop event, a time-out or a failure all give false.
  return WaitForMultipleObjects(2, handles, FALSE, milliseconds) == WAIT_OBJECT_0 + 1;
}

void SetWorkerStopSignal(const WorkerStopSignal* signal) { t_stop = signal; }
