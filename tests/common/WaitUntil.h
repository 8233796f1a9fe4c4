#pragma once
// The one way a test waits for something to happen: it looks until the
// condition holds or the limit has passed, so a fault fails the test
// instead of hanging it, and a quick machine does not wait out the limit.
#include <windows.h>

// True as soon as condition() holds; false when it still does not after
// limitMs.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD limitMs) {
  const ULONGLONG deadline = GetTickCount64() + limitMs;
  while (!condition()) {
    if (GetTickCount64() >= deadline) return condition();
    Sleep(5);
  }
  return true;
}
