#pragma once

#include <windows.h>

#include "ui/ScopedOwner.h"

namespace ui {

// A GDI object (font, bitmap, pen, brush, region), deleted once.
template <typename Object>
struct GdiObjectTraits {
  using Handle = Object;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle object) { return object != nullptr; }
  static void Close(Handle object) { ::DeleteObject(object); }
};

template <typename Object>
using CGdiObject = CScopedOwner<GdiObjectTraits<Object>>;

using CFontHandle = CGdiObject<HFONT>;
using CBitmapHandle = CGdiObject<HBITMAP>;
using CPenHandle = CGdiObject<HPEN>;
using CBrushHandle = CGdiObject<HBRUSH>;
using CRegionHandle = CGdiObject<HRGN>;

// A memory drawing context, from CreateCompatibleDC.
struct MemoryDcTraits {
  using Handle = HDC;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle dc) { return dc != nullptr; }
  static void Close(Handle dc) { ::DeleteDC(dc); }
};

using CMemoryDc = CScopedOwner<MemoryDcTraits>;

// Selects an object into a context for the life of the scope.
class CSelectScope {
 public:
  CSelectScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? ::SelectObject(dc, object) : nullptr) {}
  ~CSelectScope() {
    if (previous_) ::SelectObject(dc_, previous_);
  }
  CSelectScope(const CSelectScope&) = delete;
  CSelectScope& operator=(const CSelectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Saves the whole context state and restores it at the end of the scope.
class CSavedDcState {
 public:
  explicit CSavedDcState(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
  ~CSavedDcState() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }
  CSavedDcState(const CSavedDcState&) = delete;
  CSavedDcState& operator=(const CSavedDcState&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace ui
