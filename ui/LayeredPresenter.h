#pragma once

#include <windows.h>

#include <string>

#include "ui/ImageDescription.h"
#include "ui/OffscreenBuffer.h"

namespace ui {

class CWindowManagerUI;

// How one window's frame reaches the screen when it is a per-pixel layered
// window: the dirty area its invalidations gather (the 10 ms layered timer
// paints it), the settings of the "Window" element (opacity, background
// image, opaque inset, shadow) and the alpha fix-up before the frame goes
// to UpdateLayeredWindow. It also sets the whole-window opacity, the other
// use of the layered style.
class CLayeredPresenter {
 public:
  CLayeredPresenter() = default;
  CLayeredPresenter(const CLayeredPresenter&) = delete;
  CLayeredPresenter& operator=(const CLayeredPresenter&) = delete;

  void bind_window(HWND hwnd) { hwnd_ = hwnd; }
  bool is_on() const { return on_; }
  // Sets or clears the layered style and the repaint timer; false when
  // nothing changed.
  bool switch_on(bool on);

  // The window's alpha as a whole (the "opacity" attribute); ignored in
  // per-pixel mode.
  void set_window_opacity(BYTE opacity);
  void set_opacity(BYTE opacity);
  void set_background(const std::wstring& description);
  bool has_background() const { return !background_image_.empty(); }
  void set_inset(const RECT& inset);
  void set_shadow_size(int size);
  int shadow_size() const { return shadow_size_; }
  void set_shadow_color(DWORD argb) { shadow_color_ = argb; }
  void set_shadow_scale(double scale) { shadow_scale_ = scale; }
  // True once after a setting changed: the frame must be laid out and
  // painted whole again.
  bool take_changed();

  void add_dirty(const RECT& rect);
  void set_all_dirty();
  // The dirty area inside the client area less the shadow; false (and
  // the dirty area forgotten) when nothing is left to paint.
  bool dirty_area(RECT& dirty) const;
  bool has_dirty() const { return !::IsRectEmpty(&dirty_); }
  void forget_dirty() { dirty_ = RECT{}; }
  // The client area less the shadow on every side.
  RECT content_area() const;

  // Draws the background image once per size, images looked up through
  // the manager.
  void prepare_background(HDC compatible, const RECT& client, CWindowManagerUI* manager);
  // Clears the area of the frame to transparent, or to the background
  // image, so blended colours do not add up over repaints.
  void clear(COffscreenBuffer& frame, const RECT& area) const;
  // Fixes the alpha of the area's pixels and updates the window from the
  // whole frame.
  void present(COffscreenBuffer& frame, const RECT& area) const;

 private:
  HWND hwnd_ = nullptr;
  bool on_ = false;
  bool changed_ = false;
  RECT dirty_{};
  BYTE opacity_ = 255;
  CImageDescriptionCache background_image_;
  COffscreenBuffer background_;
  RECT inset_{};
  int shadow_size_ = 0;
  DWORD shadow_color_ = 0;
  double shadow_scale_ = 0;
};

}  // namespace ui
