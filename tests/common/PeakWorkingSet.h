#pragma once
// How much memory a test program has touched at its most, for tests that
// bound what reading a large input costs.
#include <windows.h>

#include <psapi.h>

#include <cstddef>

inline size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
}
