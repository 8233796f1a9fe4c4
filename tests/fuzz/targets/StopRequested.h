#pragma once
// While it lives, the current thread has been asked to stop, as the thread
// manager asks its workers when the window goes away.
#include "support/WorkerStop.h"

class CStopRequested {
 public:
  CStopRequested() {
    signal_.requested = true;
    SetWorkerStopSignal(&signal_);
  }
  ~CStopRequested() { SetWorkerStopSignal(nullptr); }
  CStopRequested(const CStopRequested&) = delete;
  CStopRequested& operator=(const CStopRequested&) = delete;

 private:
  WorkerStopSignal signal_;
};
