#include "support/SocketEventLoop.h"

#include <winsock2.h>

#include <curl/curl.h>

#include <algorithm>

#include "support/WorkerStop.h"

namespace {

long EventsFor(int what) {
  long events = FD_CLOSE;
  if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= FD_READ;
  if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= FD_WRITE | FD_CONNECT;
  return events;
}

int SelectBitsFor(int what) {
  int bits = 0;
  if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) bits |= CURL_CSELECT_IN;
  if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) bits |= CURL_CSELECT_OUT;
  return bits;
}

// How the one transfer of a multi handle ended.
CURLcode FinishedResult(CURLM* multi) {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE) return message->data.result;
  }
  return CURLE_FAILED_INIT;
}

}  // namespace

int CSocketEventLoop::OnSocket(void*, uintptr_t socket, int what, void* self, void*) {
  static_cast<CSocketEventLoop*>(self)->Watch(socket, what);
  return 0;
}

int CSocketEventLoop::OnTimer(void*, long timeoutMs, void* self) {
  CSocketEventLoop* loop = static_cast<CSocketEventLoop*>(self);
  // Due at once is kept apart from no timer at all.
  loop->timerDue_ = timeoutMs < 0 ? 0 : GetTickCount64() + static_cast<ULONGLONG>(timeoutMs) + 1;
  return 0;
}

void CSocketEventLoop::Watch(uintptr_t socket, int what) {
  for (auto it = watched_.begin(); it != watched_.end(); ++it) {
    if (it->socket != socket) continue;
    if (what == CURL_POLL_REMOVE) {
      // The library may close it right after; a closed socket refuses this,
      // which is fine.
      WSAEventSelect(static_cast<SOCKET>(socket), event_.Get(), 0);
      watched_.erase(it);
      return;
    }
    if (it->what == what) return;
    it->what = what;
    if (WSAEventSelect(static_cast<SOCKET>(socket), event_.Get(), EventsFor(what)) != 0) watchFailed_ = true;
    return;
  }
  if (what == CURL_POLL_REMOVE) return;
  try {
    watched_.push_back({socket, what});
  } catch (...) {
    watchFailed_ = true;
    return;
  }
  if (WSAEventSelect(static_cast<SOCKET>(socket), event_.Get(), EventsFor(what)) != 0) watchFailed_ = true;
}

bool CSocketEventLoop::ActOnSockets(void* multi, int& running) {
  // The library may change the list while it acts on a socket. A copy that
  // cannot be made fails the transfer.
  std::vector<Watched> now;
  try {
    now = watched_;
  } catch (...) {
    return false;
  }
  for (const Watched& socket : now) {
    if (curl_multi_socket_action(multi, static_cast<curl_socket_t>(socket.socket), SelectBitsFor(socket.what),
                                 &running) != CURLM_OK) {
      return false;
    }
  }
  return true;
}

void CSocketEventLoop::Forget() {
  for (const Watched& socket : watched_) WSAEventSelect(static_cast<SOCKET>(socket.socket), event_.Get(), 0);
  watched_.clear();
}

DWORD CSocketEventLoop::WaitMs(unsigned long stopCheckMs) const {
  if (timerDue_ == 0) return stopCheckMs;
  const ULONGLONG now = GetTickCount64();
  return timerDue_ <= now ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(stopCheckMs, timerDue_ - now));
}

int CSocketEventLoop::RunAdded(void* multi, unsigned long stopCheckMs) {
  int running = 0;
  if (curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running) != CURLM_OK) return CURLE_FAILED_INIT;
  for (;;) {
    if (watchFailed_) return CURLE_FAILED_INIT;
    if (running == 0) return FinishedResult(multi);
    // Seen here within one wait whatever the transfer waits on: a name, a
    // connection, a handshake, a silent server.
    if (WorkerStopRequested()) return CURLE_ABORTED_BY_CALLBACK;
    // Woken by no socket: a timer due, the stop interval over or the stop
    // asked for; the library looks at its timers either way.
    const bool acted = WorkerWait(event_.Get(), WaitMs(stopCheckMs))
                           ? ActOnSockets(multi, running)
                           : curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running) == CURLM_OK;
    if (!acted) return CURLE_FAILED_INIT;
  }
}

int CSocketEventLoop::Run(void* multiHandle, void* easy, unsigned long stopCheckMs) {
  CURLM* multi = static_cast<CURLM*>(multiHandle);
  // Auto-reset: a wait takes the events it was woken for.
  if (!event_.Valid()) event_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!event_.Valid()) return CURLE_OUT_OF_MEMORY;
  watchFailed_ = false;
  timerDue_ = 0;
  int result = CURLE_FAILED_INIT;
  if (curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &CSocketEventLoop::OnSocket) == CURLM_OK &&
      curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this) == CURLM_OK &&
      curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &CSocketEventLoop::OnTimer) == CURLM_OK &&
      curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this) == CURLM_OK &&
      curl_multi_add_handle(multi, static_cast<CURL*>(easy)) == CURLM_OK) {
    result = RunAdded(multi, stopCheckMs);
    curl_multi_remove_handle(multi, static_cast<CURL*>(easy));
  }
  Forget();
  curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, nullptr);
  curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, nullptr);
  return result;
}
