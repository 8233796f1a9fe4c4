#pragma once

#include <windows.h>

#include <vector>

namespace ui {

class CControlUI;
class CWindowManagerUI;

// Which control of one window has the keyboard focus, and Tab navigation
// over the tab stops in tree order. A focus change is told to both
// controls (kill focus, set focus) and to the window's listeners
// ("killfocus", "setfocus") through the manager.
class CFocusTracker {
 public:
  explicit CFocusTracker(CWindowManagerUI& manager) : manager_(manager) {}
  CFocusTracker(const CFocusTracker&) = delete;
  CFocusTracker& operator=(const CFocusTracker&) = delete;

  CControlUI* focused() const { return focused_; }
  // Null clears the focus; a control of another window, hidden or
  // disabled, only clears it.
  void set_focused(CControlUI* control, bool take_window_focus);
  // Forward wraps to the first tab stop, backward to the last. While
  // layout is pending, forward only waits for the next paint.
  bool move_to_next(bool forward);
  // Focus lands on the control at the next paint, through Tab navigation
  // from the tab stop before it; null only cancels that.
  void set_needed(CControlUI* control);
  // A new tree takes its first tab stop at its first paint.
  void need_tab_focus() { tab_focus_needed_ = true; }
  bool tab_focus_needed() const { return tab_focus_needed_; }
  // A control being destroyed.
  void forget(CControlUI* control);

 private:
  void clear_focus();
  std::vector<CControlUI*> tab_stops() const;

  CWindowManagerUI& manager_;
  CControlUI* focused_ = nullptr;
  bool tab_focus_needed_ = false;
};

}  // namespace ui
