#include "workers/MainWndCalls.h"

#include "support/CriticalSection.h"

IMainWndCalls* g_mainWnd = nullptr;

namespace {

// Made on first use, and never destroyed: a worker left running at exit
// may still post.
CCriticalSection& MainWndGate() {
  static CCriticalSection* gate = new CCriticalSection;
  return *gate;
}

}  // namespace

void SetMainWnd(IMainWndCalls* window) noexcept {
  CAutoLock lock(MainWndGate());
  g_mainWnd = window;
}

bool PostMainWndCall(IMainWndCalls::Method method, int intArgument, void* pointerArgument) noexcept {
  CAutoLock lock(MainWndGate());
  if (!g_mainWnd) return false;
  try {
    g_mainWnd->post_call(g_mainWnd->NativeHandle(), method, intArgument, pointerArgument);
    return true;
  } catch (...) {
    return false;
  }
}
