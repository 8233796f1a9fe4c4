/*
 * Clips a device context to a rectangle or rounded rectangle for the life of a CClipScope. The new
 * region is ANDed with whatever clip is already set, and the destructor selects the saved clip
 * back. If there was no clip before, it selects none, which removes clipping.
 */
#include "ui/ClipScope.h"

namespace ui {

CClipScope::CClipScope(HDC dc, const RECT& rect) : dc_(dc) {
  CRegionHandle region(::CreateRectRgnIndirect(&rect));
  narrow(region.Get());
}

CClipScope::CClipScope(HDC dc, const RECT& rect, int ellipse_width, int ellipse_height) : dc_(dc) {
  CRegionHandle region(
      ::CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, ellipse_width, ellipse_height));
  narrow(region.Get());
}

void CClipScope::narrow(HRGN region) {
  CRegionHandle saved(::CreateRectRgn(0, 0, 0, 0));
  // GetClipRgn returns 1 only when the context has a clip. Otherwise previous_ stays empty and the
  // restore clears the clip.
  if (::GetClipRgn(dc_, saved.Get()) == 1) previous_ = std::move(saved);
  if (region) ::ExtSelectClipRgn(dc_, region, RGN_AND);
}

CClipScope::~CClipScope() { ::SelectClipRgn(dc_, previous_.Get()); }

}  // namespace ui
