// The painting cycle of a window: deferred layout, "windowinit", drawing the
// tree into the off-screen buffer and presenting it, normally or through
// the layered presenter.
#include "ui/ClipScope.h"
#include "ui/ControlUI.h"
#include "ui/LayoutArithmetic.h"
#include "ui/PaintHelper.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// Adds each control that asked for layout. Which controls are offered, and which returns end the
// search, are decided by the flags given to find_control.
CControlUI* collect_update_needed(CControlUI* control, void* data) {
  if (!control->is_update_needed()) return nullptr;
  static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return control;
}

}  // namespace

RECT CWindowManagerUI::layout_area() const {
  // A layered window lays its tree out in the presenter's content area rather than the whole
  // client rectangle.
  if (presenter_.is_on()) return presenter_.content_area();
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  return client;
}

// Returns false only when layout changed the layered settings. Everything is then dirty, and the
// caller must abandon this paint in favour of the next one. A pending Tab focus is resolved first,
// even when no layout is needed.
bool CWindowManagerUI::layout_pending_controls() {
  if (focus_.tab_focus_needed()) set_next_tab_control(true);
  if (!update_needed_) return true;
  update_needed_ = false;
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  // With an empty client rectangle, for example a minimised window, the flag is still cleared but
  // no control is laid out.
  if (!::IsRectEmpty(&client) && root_) {
    if (root_->is_update_needed()) {
      // Dropping the buffer when the root relays out makes the next paint create one that fits the
      // current client size.
      offscreen_.reset();
      root_->set_pos(layout_area(), true);
    } else {
      // Only the topmost controls that asked for layout; each lays out
      // its own subtree.
      std::vector<CControlUI*> pending;
      root_->find_control(collect_update_needed, &pending, kFindVisible | kFindMeFirst | kFindUpdateTest);
      for (CControlUI* control : pending) {
        CControlUI* parent = control->parent();
        if (control->is_float() && parent) {
          const TPercentInfo pct = control->float_percent();
          // A floating control is placed again from its parent's current size, its fixed position
          // and size, and its four percent anchors.
          control->set_pos(floating_rect(SIZE{parent->width(), parent->height()}, control->fixed_xy(),
                                         SIZE{control->fixed_width(), control->fixed_height()}, pct.left, pct.top,
                                         pct.right, pct.bottom),
                           true);
        } else {
          control->set_pos(control->rect(), true);
        }
      }
    }
    if (windowinit_pending_) {
      windowinit_pending_ = false;
      // Sent synchronously, once per attached tree, after its first real layout.
      send_notification(root_, kNotifyWindowInit, 0, 0, false);
    }
  }
  if (presenter_.is_on() && presenter_.take_changed()) {
    invalidate_all();
    return false;
  }
  return true;
}

void CWindowManagerUI::render(const RECT& dirty) {
  HDC dc = offscreen_.dc();
  ::GdiFlush();
  presenter_.clear(offscreen_, dirty);
  // Both scopes undo their changes to the buffer's context in reverse order when render returns.
  CSavedDcState saved(dc);
  CClipScope clip(dc, dirty);
  if (root_) root_->paint(dc, dirty, nullptr);
}

void CWindowManagerUI::on_paint() {
  if (!root_) {
    PAINTSTRUCT ps;
    ::BeginPaint(hwnd_, &ps);
    ::EndPaint(hwnd_, &ps);
    return;
  }
  if (presenter_.is_on()) {
    ::ValidateRect(hwnd_, nullptr);
    on_layered_timer();
    return;
  }
  RECT update{};
  if (!::GetUpdateRect(hwnd_, &update, FALSE)) return;
  if (!layout_pending_controls()) return;
  if (!root_) return;

  RECT client{};
  ::GetClientRect(hwnd_, &client);
  // If the buffer cannot be created, the region is validated so the window does not loop on
  // WM_PAINT.
  if (!offscreen_.ok() && !offscreen_.create(paint_dc_, client.right, client.bottom)) {
    ::ValidateRect(hwnd_, nullptr);
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd_, &ps);
  RECT dirty{};
  const RECT buffer{0, 0, offscreen_.width(), offscreen_.height()};
  // Only the part of the paint rectangle that lies inside the buffer is drawn and copied.
  if (::IntersectRect(&dirty, &ps.rcPaint, &buffer)) {
    render(dirty);
    ::BitBlt(dc, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, offscreen_.dc(), dirty.left,
             dirty.top, SRCCOPY);
    if (show_dirty_) CPaintHelper::draw_rect(dc, dirty, 1, 0xFFFF0000, PS_SOLID);
  }
  ::EndPaint(hwnd_, &ps);
  // Layout or Tab focus requested during this paint gets another pass.
  if (update_needed_ || focus_.tab_focus_needed()) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void CWindowManagerUI::on_layered_timer() {
  if (!root_ || ::IsIconic(hwnd_)) return;
  RECT dirty{};
  // When nothing is dirty, the presenter's state is reset and nothing is drawn.
  if (!presenter_.dirty_area(dirty)) {
    presenter_.forget_dirty();
    return;
  }
  if (!layout_pending_controls() || !root_) return;
  // Layout may have widened the dirty area.
  presenter_.dirty_area(dirty);
  presenter_.forget_dirty();
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  if (!offscreen_.ok() && !offscreen_.create(paint_dc_, client.right, client.bottom)) return;
  // The presenter prepares its background before the tree is rendered over the dirty part.
  presenter_.prepare_background(paint_dc_, client, this);
  const RECT buffer{0, 0, offscreen_.width(), offscreen_.height()};
  if (::IntersectRect(&dirty, &dirty, &buffer)) {
    render(dirty);
    presenter_.present(offscreen_, dirty);
  }
  if (update_needed_ || focus_.tab_focus_needed()) invalidate_all();
}

}  // namespace ui
