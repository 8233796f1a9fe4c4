#pragma once
// Runs one transfer of a multi handle by waiting on its sockets' network
// events. Under Wine every wait of the library's own loop registers the
// sockets' events, checks them with a poll, waits, reads the events back and
// unregisters them, each a request to the Wine server, which then also polls
// the sockets far more often. Here a socket stays registered while the
// library wants it, so a wait is one request.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "support/ScopedHandles.h"

class CSocketEventLoop {
 public:
  CSocketEventLoop() = default;
  CSocketEventLoop(const CSocketEventLoop&) = delete;
  CSocketEventLoop& operator=(const CSocketEventLoop&) = delete;

  // Adds the easy handle to the multi handle, runs it to its end or until
  // the worker is asked to stop (looked at at least every stopCheckMs), and
  // takes it out again; the library's result (CURLE_ABORTED_BY_CALLBACK for
  // the stop).
  int Run(void* multi, void* easy, unsigned long stopCheckMs);

 private:
  struct Watched {
    uintptr_t socket;
    int what;  // the library's CURL_POLL_* wish
  };

  static int OnSocket(void* easy, uintptr_t socket, int what, void* self, void* socketData);
  static int OnTimer(void* multi, long timeoutMs, void* self);
  void Watch(uintptr_t socket, int what);
  // Runs the added transfer to its end; the library's result.
  int RunAdded(void* multi, unsigned long stopCheckMs);
  // Until the library's timer is due, at most stopCheckMs.
  DWORD WaitMs(unsigned long stopCheckMs) const;
  // Hands every watched socket to the library after the event was set.
  bool ActOnSockets(void* multi, int& running);
  void Forget();

  CScopedHandle event_;
  std::vector<Watched> watched_;
  bool watchFailed_ = false;
  // When the library wants to be called for its timers; 0: no timer.
  ULONGLONG timerDue_ = 0;
};
