#pragma once
// An invariant a reader must keep beyond not crashing. A broken one aborts
// as a crash would, so libFuzzer keeps the input and the stack.
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzCheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "invariant broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition, what) ((condition) ? void() : FuzzCheckFailed(what, __FILE__, __LINE__))
