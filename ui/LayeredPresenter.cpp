/*
 * Presents a window's frame through a per-pixel layered window and sets the whole-window opacity
 * otherwise. switch_on toggles the layered style and the 10 ms repaint timer. Each setting change
 * raises changed_, which take_changed reports once. Invalidations gather into one dirty rectangle.
 * A repaint then calls prepare_background, clear on the dirty area, the caller's own drawing, and
 * present, in that order.
 */
#include "ui/LayeredPresenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ui/ControlTimers.h"
#include "ui/PaintHelper.h"

namespace ui {

// Returns false when the mode is unchanged or no window is bound, so the caller redoes layout only
// on a real switch. changed_ forces the next paint to cover the whole frame.
bool CLayeredPresenter::switch_on(bool on) {
  if (on == on_ || !hwnd_) return false;
  on_ = on;
  changed_ = true;
  const LONG style = ::GetWindowLongW(hwnd_, GWL_EXSTYLE);
  if (on) {
    ::SetWindowLongW(hwnd_, GWL_EXSTYLE, style | WS_EX_LAYERED);
    ::SetTimer(hwnd_, kLayeredTimerId, 10, nullptr);
  } else {
    ::KillTimer(hwnd_, kLayeredTimerId);
    ::SetWindowLongW(hwnd_, GWL_EXSTYLE, style & ~WS_EX_LAYERED);
  }
  return true;
}

// An opacity of 255 removes the layered style instead of setting full alpha.
void CLayeredPresenter::set_window_opacity(BYTE opacity) {
  if (!hwnd_ || on_) return;
  const LONG style = ::GetWindowLongW(hwnd_, GWL_EXSTYLE);
  if (opacity == 255) {
    ::SetWindowLongW(hwnd_, GWL_EXSTYLE, style & ~WS_EX_LAYERED);
    return;
  }
  ::SetWindowLongW(hwnd_, GWL_EXSTYLE, style | WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(hwnd_, 0, opacity, LWA_ALPHA);
}

void CLayeredPresenter::set_opacity(BYTE opacity) {
  opacity_ = opacity;
  changed_ = true;
}

// Dropping the cached bitmap makes prepare_background draw the new image.
void CLayeredPresenter::set_background(const std::wstring& description) {
  background_image_.set_text(description);
  background_.reset();
  changed_ = true;
}

void CLayeredPresenter::set_inset(const RECT& inset) {
  inset_ = inset;
  changed_ = true;
}

// Negative sizes become 0.
void CLayeredPresenter::set_shadow_size(int size) {
  shadow_size_ = std::max(size, 0);
  changed_ = true;
}

// Returns the old flag and clears it in one step.
bool CLayeredPresenter::take_changed() { return std::exchange(changed_, false); }

// The union with an empty rectangle is the other rectangle. For example, {0,0,10,10} joined with
// {20,20,30,30} gives {0,0,30,30}.
void CLayeredPresenter::add_dirty(const RECT& rect) {
  RECT merged;
  ::UnionRect(&merged, &dirty_, &rect);
  dirty_ = merged;
}

void CLayeredPresenter::set_all_dirty() {
  if (hwnd_) ::GetClientRect(hwnd_, &dirty_);
}

// For example, a 400 by 300 client area with a shadow of 10 gives {10,10,390,290}.
RECT CLayeredPresenter::content_area() const {
  RECT client{};
  if (hwnd_) ::GetClientRect(hwnd_, &client);
  ::InflateRect(&client, -shadow_size_, -shadow_size_);
  return client;
}

bool CLayeredPresenter::dirty_area(RECT& dirty) const {
  const RECT limit = content_area();
  return ::IntersectRect(&dirty, &dirty_, &limit) != FALSE;
}

// The bitmap is client.right by client.bottom, since the client area starts at 0. If creation
// fails the cache stays empty and the next call tries again.
void CLayeredPresenter::prepare_background(HDC compatible, const RECT& client, CWindowManagerUI* manager) {
  if (background_image_.empty() || background_.ok()) return;
  if (background_.create(compatible, client.right, client.bottom)) {
    CPaintHelper::draw_image(background_.dc(), manager, client, client, background_image_);
  }
}

// Precondition: the area lies inside the frame, and inside the background bitmap when one is used.
// Each row is copied from the background or zeroed to transparent black.
void CLayeredPresenter::clear(COffscreenBuffer& frame, const RECT& area) const {
  const bool background = on_ && !background_image_.empty() && background_.ok();
  for (LONG y = area.top; y < area.bottom; ++y) {
    DWORD* row = frame.bits() + static_cast<size_t>(y) * frame.width() + area.left;
    const size_t bytes = static_cast<size_t>(area.right - area.left) * sizeof(DWORD);
    if (background) {
      std::memcpy(row, background_.bits() + static_cast<size_t>(y) * background_.width() + area.left, bytes);
    } else {
      std::memset(row, 0, bytes);
    }
  }
}

// GdiFlush finishes pending GDI drawing before the pixel bits are read and written directly.
void CLayeredPresenter::present(COffscreenBuffer& frame, const RECT& area) const {
  ::GdiFlush();
  const bool has_inset = inset_.left || inset_.top || inset_.right || inset_.bottom;
  // For example, a 300 by 200 frame with an inset of 10 on each side has the opaque rectangle
  // {10,10,290,190}.
  const RECT opaque{inset_.left, inset_.top, frame.width() - inset_.right, frame.height() - inset_.bottom};
  for (LONG y = area.top; y < area.bottom; ++y) {
    DWORD* row = frame.bits() + static_cast<size_t>(y) * frame.width();
    for (LONG x = area.left; x < area.right; ++x) {
      DWORD& pixel = row[x];
      // Pixels that are all zero stay fully transparent.
      if (pixel == 0) continue;
      // Text drawn by GDI leaves alpha 0 behind; it must stay visible.
      const POINT at{x, y};
      // Inside the opaque inset, every non-zero pixel becomes opaque. Outside it, only alpha-0
      // pixels are raised, and partly transparent pixels keep their alpha.
      if ((has_inset && ::PtInRect(&opaque, at)) || (pixel >> 24) == 0) pixel |= 0xFF000000;
    }
  }
  RECT window{};
  ::GetWindowRect(hwnd_, &window);
  // The window's current screen position is reused, so updating never moves the window.
  POINT destination{window.left, window.top};
  SIZE size{frame.width(), frame.height()};
  POINT source{0, 0};
  // opacity_ scales the whole frame, on top of each pixel's own alpha.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity_, AC_SRC_ALPHA};
  ::UpdateLayeredWindow(hwnd_, nullptr, &destination, &size, frame.dc(), &source, 0, &blend, ULW_ALPHA);
}

}  // namespace ui
