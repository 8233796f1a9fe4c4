#pragma once

#include <windows.h>

#include "ui/GdiHandles.h"

namespace ui {

// Narrows a context's clip to a rectangle or a rounded rectangle (device
// coordinates) for the life of the scope, then puts the previous clip back.
class CClipScope {
 public:
  CClipScope(HDC dc, const RECT& rect);
  CClipScope(HDC dc, const RECT& rect, int ellipse_width, int ellipse_height);
  ~CClipScope();
  CClipScope(const CClipScope&) = delete;
  CClipScope& operator=(const CClipScope&) = delete;

 private:
  void narrow(HRGN region);

  HDC dc_;
  CRegionHandle previous_;  // none when the context had no clip
};

}  // namespace ui
