#pragma once

#include <utility>

namespace ui {

// Owns one handle and closes it exactly once. The traits say what a handle
// is and how it is closed:
//   using Handle = ...;
//   static Handle Invalid();          // the value an empty owner holds
//   static bool Valid(Handle handle); // false for every value never to close
//   static void Close(Handle handle);
template <typename Traits>
class CScopedOwner {
 public:
  using Handle = typename Traits::Handle;

  CScopedOwner() = default;
  explicit CScopedOwner(Handle handle) : handle_(handle) {}
  ~CScopedOwner() { Reset(); }
  CScopedOwner(const CScopedOwner&) = delete;
  CScopedOwner& operator=(const CScopedOwner&) = delete;
  CScopedOwner(CScopedOwner&& other) noexcept : handle_(other.Release()) {}
  CScopedOwner& operator=(CScopedOwner&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const { return handle_; }
  bool Valid() const { return Traits::Valid(handle_); }
  // Gives the handle up without closing it.
  Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  void Reset(Handle handle = Traits::Invalid()) {
    if (Valid()) Traits::Close(handle_);
    handle_ = handle;
  }
  // For calls that hand a new handle back through a pointer: whatever was
  // held is closed first.
  Handle* Receive() {
    Reset();
    return &handle_;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

}  // namespace ui
