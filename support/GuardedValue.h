#pragma once
// A value that several threads read and write: each Get and Set holds the
// value's own lock, so a reader never sees a half-written value.
#include "support/CriticalSection.h"

template <typename T>
class CGuardedValue {
 public:
  T Get() const {
    CAutoLock lock(lock_);
    return value_;
  }
  void Set(const T& value) {
    CAutoLock lock(lock_);
    value_ = value;
  }

 private:
  mutable CCriticalSection lock_;
  T value_{};
};
