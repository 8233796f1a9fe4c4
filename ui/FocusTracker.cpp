/*
 * Keeps track of which control of one window has keyboard focus and moves that focus. set_focused
 * and clear_focus send the kill-focus and set-focus events and notifications through the manager.
 * move_to_next cycles through the tab stops gathered by a find_control walk, and waits for the
 * next paint while layout is pending. set_needed places focus, silently, on the tab stop just
 * before a target, so that the pending Tab lands on the target. forget drops the pointer to a
 * control that is being destroyed.
 */
#include "ui/FocusTracker.h"

#include <algorithm>
#include <utility>

#include "ui/ControlUI.h"
#include "ui/Notify.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// Returns null so that the search never stops early and every visited tab stop is appended in
// visit order.
CControlUI* collect_tab_stop(CControlUI* control, void* data) {
  if (control->control_flags() & kFlagTabStop) static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}

}  // namespace

void CFocusTracker::clear_focus() {
  if (!focused_) return;
  // Focus is cleared before the events go out, so a handler that calls focused() already sees
  // none.
  CControlUI* previous = std::exchange(focused_, nullptr);
  manager_.send_event(previous, kEventKillFocus);
  manager_.send_notification(previous, kNotifyKillFocus);
}

void CFocusTracker::set_focused(CControlUI* control, bool take_window_focus) {
  HWND hwnd = manager_.hwnd();
  // The window takes OS focus only when it lacks it, the focused control would change, and the
  // manager is not set to no-activate.
  if (take_window_focus && hwnd && ::GetFocus() != hwnd && control != focused_ && !manager_.is_no_activate()) {
    ::SetFocus(hwnd);
  }
  // Asking for the control that already has focus sends no events.
  if (control == focused_) return;
  clear_focus();
  // A control of another manager, or one that is hidden or disabled, leaves focus cleared.
  if (control && control->manager() == &manager_ && control->is_visible() && control->is_enabled()) {
    focused_ = control;
    manager_.send_event(control, kEventSetFocus);
    manager_.send_notification(control, kNotifySetFocus);
  }
}

std::vector<CControlUI*> CFocusTracker::tab_stops() const {
  std::vector<CControlUI*> stops;
  if (CControlUI* root = manager_.root()) {
    root->find_control(collect_tab_stop, &stops, kFindMeFirst | kFindVisible | kFindEnabled);
  }
  return stops;
}

bool CFocusTracker::move_to_next(bool forward) {
  // A forward move during pending layout only sets the flag and invalidates the whole window
  // without erasing, and it still reports success. Backward moves happen at once.
  if (manager_.is_update_needed() && forward) {
    tab_focus_needed_ = true;
    if (HWND hwnd = manager_.hwnd()) ::InvalidateRect(hwnd, nullptr, FALSE);
    return true;
  }
  tab_focus_needed_ = false;
  const std::vector<CControlUI*> stops = tab_stops();
  if (stops.empty()) return false;
  // When focused_ is not among the stops (null, or not a tab stop), both directions wrap. With
  // stops A,B,C: C forward gives A, A backward gives C.
  auto at = std::find(stops.begin(), stops.end(), focused_);
  CControlUI* next = nullptr;
  if (forward) {
    next = (at == stops.end() || at + 1 == stops.end()) ? stops.front() : *(at + 1);
  } else {
    next = (at == stops.end() || at == stops.begin()) ? stops.back() : *(at - 1);
  }
  set_focused(next, true);
  return true;
}

void CFocusTracker::set_needed(CControlUI* control) {
  HWND hwnd = manager_.hwnd();
  // The window takes OS focus even when the request is only being cancelled.
  if (hwnd && !manager_.is_no_activate()) ::SetFocus(hwnd);
  if (!control) {
    tab_focus_needed_ = false;
    return;
  }
  clear_focus();
  // Focus rests, without events, on the tab stop before the control, so
  // that the next paint's Tab navigation lands on the control itself.
  struct Walk {
    CControlUI* target;
    CControlUI* before;
  } walk{control, nullptr};
  CControlUI* root = manager_.root();
  if (root) {
    root->find_control(
        [](CControlUI* c, void* data) -> CControlUI* {
          auto* w = static_cast<Walk*>(data);
          // Returning the target ends the walk, so before holds the last tab stop visited ahead of
          // it. If the target comes first it stays null; if the target is never reached it ends as
          // the tree's last tab stop.
          if (c == w->target) return c;
          if (c->control_flags() & kFlagTabStop) w->before = c;
          return nullptr;
        },
        &walk, kFindMeFirst | kFindVisible | kFindEnabled);
  }
  // Assigning focused_ directly sends no events, and need_update ensures a paint will follow.
  focused_ = walk.before;
  tab_focus_needed_ = true;
  if (root) root->need_update();
}

void CFocusTracker::forget(CControlUI* control) {
  // Only the pointer is cleared, so no kill-focus event reaches a control that is being destroyed.
  if (control == focused_) focused_ = nullptr;
}

}  // namespace ui
