#pragma once
// Owners for the handles the support code opens, so every path closes them.
#include <windows.h>

#include "ui/ScopedOwner.h"

struct RegKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle key) { return key != nullptr; }
  static void Close(Handle key) { RegCloseKey(key); }
};

// CreateFile and its kind fail with INVALID_HANDLE_VALUE, the rest with
// null: neither is ever closed.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};

// FindFirstFile fails with INVALID_HANDLE_VALUE and its handle is closed by FindClose.
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Handle find) { return find != INVALID_HANDLE_VALUE; }
  static void Close(Handle find) { FindClose(find); }
};

template <typename Interface>
struct ComInterfaceTraits {
  using Handle = Interface*;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle pointer) { return pointer != nullptr; }
  static void Close(Handle pointer) { pointer->Release(); }
};

using CScopedRegKey = ui::CScopedOwner<RegKeyTraits>;
using CScopedHandle = ui::CScopedOwner<KernelHandleTraits>;
using CFindHandle = ui::CScopedOwner<FindHandleTraits>;
template <typename Interface>
using CComPtrOwner = ui::CScopedOwner<ComInterfaceTraits<Interface>>;
