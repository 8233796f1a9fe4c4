// How a window's messages reach its controls: mouse, keyboard, focus,
// timers, tooltips and the keyboard pre-handling of the modal loops.
#include <cwchar>
#include <cwctype>
#include <utility>

#include <windowsx.h>

#include "ui/ControlUI.h"
#include "ui/MultiLanguage.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// The signed GET_X_LPARAM and GET_Y_LPARAM keep negative coordinates, such as points left of a
// secondary monitor or the (-1, -1) sent by on_mouse_leave. LOWORD would turn these into large
// positive values.
POINT point_of(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

// Hover, leave and context-menu messages lie outside the WM_MOUSEFIRST to WM_MOUSELAST range, so
// they are listed separately. The result only decides whether a filtered message refreshes
// last_mouse_.
bool is_mouse_message(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSEHOVER || msg == WM_MOUSELEAVE ||
         msg == WM_CONTEXTMENU;
}

// The shortcut walk: the first visible control with the character; a
// label's shortcut leads to the next visible control after it.
struct ShortcutWalk {
  // The typed character, already upper-cased to match the upper-cased control shortcuts.
  wchar_t ch;
  // Set once a matching label is met. From then on, the next visible control the walk reaches is
  // the target.
  bool after_label;
};

// A non-null return ends the walk with that control. Example: with a label whose shortcut is 'N'
// followed by an edit box, Alt+N hits the label first and sets after_label. The next visible
// control visited, the edit box, is then returned.
CControlUI* match_shortcut(CControlUI* control, void* data) {
  auto* walk = static_cast<ShortcutWalk*>(data);
  if (!control->is_visible()) return nullptr;
  if (walk->after_label) return control;
  if (std::towupper(control->shortcut()) != walk->ch) return nullptr;
  if (std::wcsstr(control->class_name(), L"Label")) {
    walk->after_label = true;
    return nullptr;
  }
  return control;
}

}  // namespace

// Walks the managers newest first. For a top-level window, only the manager bound to exactly that
// window is asked, and the walk stops there whether or not it consumed the message. For a child
// window, every manager whose window is it or contains it gets a turn, until one consumes the
// message.
bool CWindowManagerUI::pre_translate(MSG* msg) {
  if (!msg || !msg->hwnd) return false;
  const auto& list = managers();
  const bool child = (::GetWindowLongW(msg->hwnd, GWL_STYLE) & WS_CHILD) != 0;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    CWindowManagerUI* manager = *it;
    if (!manager->hwnd_) continue;
    const bool mine =
        child ? (manager->hwnd_ == msg->hwnd || ::IsChild(manager->hwnd_, msg->hwnd)) : manager->hwnd_ == msg->hwnd;
    if (!mine) continue;
    if (manager->translate_keyboard(*msg)) return true;
    if (!child) return false;
  }
  return false;
}

// Only Tab and Alt-character input can be consumed here. System key-downs are reported to the
// focused control but passed on.
bool CWindowManagerUI::translate_keyboard(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN: {
      if (msg.wParam != VK_TAB) return false;
      CControlUI* focused = focus_.focused();
      // A visible, enabled focused control that wants Tab receives it as an ordinary key instead
      // of moving focus.
      if (focused && focused->is_visible() && focused->is_enabled() && focused->wants_tab()) return false;
      // GetKeyState is negative while Shift is held, so Shift+Tab moves backwards.
      set_next_tab_control(::GetKeyState(VK_SHIFT) >= 0);
      return true;
    }
    case WM_SYSKEYDOWN:
      send_event(focus_.focused(), kEventSysKey, msg.wParam, msg.lParam, static_cast<WORD>(msg.wParam));
      return false;
    case WM_SYSCHAR: {
      if (!root_) return false;
      // Upper-cased before the walk because match_shortcut compares against upper-cased shortcuts.
      ShortcutWalk walk{static_cast<wchar_t>(std::towupper(static_cast<wint_t>(msg.wParam))), false};
      CControlUI* target = root_->find_control(match_shortcut, &walk, kFindEnabled | kFindMeFirst | kFindTopFirst);
      if (!target) return false;
      target->set_focus();
      target->activate();
      return true;
    }
    default: return false;
  }
}

// Iterates over a copy, so a filter that adds or removes filters during its call cannot invalidate
// the loop. The first filter that reports the message handled supplies the result, and the message
// goes no further.
bool CWindowManagerUI::handle_window_message(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (!hwnd_) return false;
  for (IMessageFilter* filter : std::vector<IMessageFilter*>(message_filters_)) {
    bool handled = false;
    const LRESULT answer = filter->message_filter(msg, wparam, lparam, handled);
    if (!handled) continue;
    if (is_mouse_message(msg)) {
      POINT point = point_of(lparam);
      // Wheel and context-menu messages carry screen coordinates. The other mouse messages are
      // already in client coordinates.
      if (msg == WM_MOUSEWHEEL || msg == WM_CONTEXTMENU) ::ScreenToClient(hwnd_, &point);
      last_mouse_ = point;
    }
    result = answer;
    return true;
  }
  return route_message(msg, wparam, lparam, result);
}

// Returns true only when the message is fully answered. Most input cases dispatch to controls and
// then return false, so the window procedure still applies its default handling.
bool CWindowManagerUI::route_message(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (presenter_.is_on()) {
    switch (msg) {
      case WM_NCCALCSIZE:
      case WM_NCPAINT: result = 0; return true;
      case WM_NCACTIVATE:
        // A minimised layered window falls through to default activation handling. Otherwise the
        // answer is TRUE only for deactivation (wparam 0).
        if (::IsIconic(hwnd_)) break;
        result = wparam == 0 ? TRUE : FALSE;
        return true;
      default: break;
    }
  }
  switch (msg) {
    // The background is never erased, because every paint covers the dirty area from the
    // off-screen buffer.
    case WM_ERASEBKGND: result = 1; return true;
    case WM_PAINT:
      on_paint();
      result = 0;
      return true;
    case WM_PRINTCLIENT:
      if (root_) {
        RECT client{};
        ::GetClientRect(hwnd_, &client);
        // Prints straight into the caller's context, without the off-screen buffer.
        root_->paint(reinterpret_cast<HDC>(wparam), client, nullptr);
      }
      result = 0;
      return true;
    case WM_SIZE:
      send_event(focus_.focused(), kEventWindowSize);
      if (root_) root_->need_update();
      // Layered drawing works from the presenter's dirty area, not from the system's invalid
      // region, so the whole window is marked dirty there.
      if (presenter_.is_on()) invalidate_all();
      return false;
    case WM_TIMER:
      if (!on_timer(wparam)) return false;
      result = 0;
      return true;
    case WM_MOUSEMOVE: on_mouse_move(point_of(lparam)); return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: on_button_down(msg, wparam, point_of(lparam)); return false;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: on_button_up(msg, wparam, point_of(lparam)); return false;
    case WM_CONTEXTMENU: {
      POINT point = point_of(lparam);
      ::ScreenToClient(hwnd_, &point);
      last_mouse_ = point;
      CControlUI* control = find_control_at(point);
      if (!control || control->manager() != this) return false;
      send_event(control, kEventContextMenu, wparam, lparam);
      return false;
    }
    case WM_MOUSEWHEEL: on_mouse_wheel(wparam, lparam); return false;
    case WM_MOUSEHOVER: on_mouse_hover(); return false;
    case WM_MOUSELEAVE: on_mouse_leave(); return false;
    case WM_KEYDOWN:
      send_event(focus_.focused(), kEventKeyDown, wparam, lparam, static_cast<WORD>(wparam));
      // Remembered so that the key-up reaches the control that saw the key-down, even if focus has
      // moved in between. reap_objects clears it if that control is destroyed.
      key_down_ = focus_.focused();
      return false;
    case WM_KEYUP:
      send_event(key_down_, kEventKeyUp, wparam, lparam, static_cast<WORD>(wparam));
      key_down_ = nullptr;
      return false;
    case WM_CHAR: send_event(focus_.focused(), kEventChar, wparam, lparam, static_cast<WORD>(wparam)); return false;
    case WM_SETCURSOR:
      if (!on_set_cursor(lparam)) return false;
      result = TRUE;
      return true;
    case WM_MOUSEACTIVATE:
      if (!no_activate_) return false;
      result = MA_NOACTIVATE;
      return true;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      // Only positive limits override the values the system put in MINMAXINFO. Zero, the initial
      // value, leaves them as they are.
      if (min_info_.cx > 0) info->ptMinTrackSize.x = min_info_.cx;
      if (min_info_.cy > 0) info->ptMinTrackSize.y = min_info_.cy;
      if (max_info_.cx > 0) info->ptMaxTrackSize.x = max_info_.cx;
      if (max_info_.cy > 0) info->ptMaxTrackSize.y = max_info_.cy;
      return false;
    }
    case WM_CLOSE: on_close(); return false;
    case WM_DESTROY:
      // The window's drawing context and tooltip go with the window.
      tooltip_.destroy();
      // Released while hwnd_ is still set. The exchange leaves nothing for the destructor to
      // release a second time.
      if (paint_dc_) ::ReleaseDC(hwnd_, std::exchange(paint_dc_, nullptr));
      return false;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      // Reflected to the child window the message comes from.
      HWND child = reinterpret_cast<HWND>(lparam);
      if (!child) return false;
      // The child's answer becomes the result and the message counts as handled. A message without
      // a sender window falls through unhandled.
      result = ::SendMessageW(child, msg + 0x2000, wparam, lparam);
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!header || !header->hwndFrom) return false;
      // WM_NOTIFY identifies its sender through the NMHDR that lparam points to, not through
      // lparam itself.
      result = ::SendMessageW(header->hwndFrom, msg + 0x2000, wparam, lparam);
      return true;
    }
    case kAsyncNotifyMessage:
      deliver_async_notifications();
      result = 0;
      return true;
    default: return false;
  }
}

// Starts at most one tracking period. If TrackMouseEvent fails, the flag stays false and the next
// move tries again. The hover delay is the tooltip's initial delay when a tooltip exists,
// otherwise hover_time_ (1000 ms unless changed).
void CWindowManagerUI::start_mouse_tracking() {
  if (mouse_tracking_) return;
  TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, hwnd_,
                        tooltip_.exists() ? tooltip_.initial_delay() : hover_time_};
  mouse_tracking_ = ::TrackMouseEvent(&track) != FALSE;
}

void CWindowManagerUI::on_mouse_move(POINT point) {
  start_mouse_tracking();
  last_mouse_ = point;
  CControlUI* control = find_control_at(point);
  // A point over a control owned by another manager is ignored completely.
  if (control && control->manager() != this) return;
  // While the mouse is captured the hot control does not change, so a drag keeps its control hot.
  if (!mouse_captured_ && control != hot_) {
    // The list is moved out and cleared before any leave is sent, so a handler that adds itself
    // again lands in a fresh list.
    const std::vector<CControlUI*> waiting = std::move(mouse_leave_needed_);
    mouse_leave_needed_.clear();
    for (CControlUI* leaving : waiting) send_event(leaving, kEventMouseLeave);
    if (hot_) send_event(hot_, kEventMouseLeave);
    tooltip_.hide();
    if (control) send_event(control, kEventMouseEnter);
    hot_ = control;
  }
  // The captured control gets every move, even when the pointer is outside it.
  if (captured_) {
    send_event(captured_, kEventMouseMove);
  } else if (control) {
    send_event(control, kEventMouseMove);
  }
}

void CWindowManagerUI::on_button_down(UINT msg, WPARAM wparam, POINT point) {
  // The window takes keyboard focus on any press unless it is a no-activate window.
  if (!no_activate_) ::SetFocus(hwnd_);
  last_mouse_ = point;
  CControlUI* control = find_control_at(point);
  if (!control || control->manager() != this) return;
  const WORD key = static_cast<WORD>(wparam);
  // Left press focuses and captures. Double-click captures without focusing. Right press focuses
  // and records captured_ without capturing the mouse, so that the matching right button-up knows
  // its control.
  if (msg == WM_LBUTTONDOWN) {
    control->set_focus();
    captured_ = control;
    capture();
    send_event(control, kEventButtonDown, wparam, 0, key);
  } else if (msg == WM_LBUTTONDBLCLK) {
    captured_ = control;
    capture();
    send_event(control, kEventDoubleClick, wparam, 0, key);
  } else {
    control->set_focus();
    send_event(control, kEventRButtonDown, wparam, 0, key);
    captured_ = control;
  }
}

void CWindowManagerUI::on_button_up(UINT msg, WPARAM wparam, POINT point) {
  last_mouse_ = point;
  // captured_ is cleared for both buttons. A left button-up with no captured control sends nothing
  // and leaves the capture alone. For a right button-up, send_event drops a null control.
  CControlUI* control = std::exchange(captured_, nullptr);
  if (msg == WM_LBUTTONUP) {
    if (!control) return;
    release_capture();
    send_event(control, kEventButtonUp, wparam, 0, static_cast<WORD>(wparam));
  } else {
    send_event(control, kEventRButtonUp, wparam, 0, static_cast<WORD>(wparam));
  }
}

void CWindowManagerUI::on_mouse_wheel(WPARAM wparam, LPARAM lparam) {
  // Wheel input is delivered only while this window has keyboard focus.
  if (::GetFocus() != hwnd_) return;
  POINT point = point_of(lparam);
  ::ScreenToClient(hwnd_, &point);
  CControlUI* control = find_control_at(point);
  if (!control || control->manager() != this) return;
  // A negative delta (wheel turned towards the user) is sent as wparam 1, and any positive delta
  // as 0.
  const bool towards_user = GET_WHEEL_DELTA_WPARAM(wparam) < 0;
  // The synthetic move at the last known point lets the hot control be re-chosen, since the
  // content may have scrolled under the pointer.
  send_event(control, kEventScrollWheel, towards_user ? 1 : 0, 0, GET_KEYSTATE_WPARAM(wparam));
  ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(last_mouse_.x, last_mouse_.y));
}

void CWindowManagerUI::on_mouse_hover() {
  if (!hot_) return;
  send_event(hot_, kEventMouseHover);
  // Checked again because the hover handler may have cleared hot_, for example by destroying the
  // control through reap_objects.
  if (!hot_) return;
  const std::wstring text = substitute_multi_language(hot_->tooltip());
  if (text.empty()) return;
  POINT screen = last_mouse_;
  ::ClientToScreen(hwnd_, &screen);
  tooltip_.show(hwnd_, text, screen, hot_->tooltip_width());
}

// The synthetic move uses the real cursor only if the window is active, not minimised, and the
// cursor is inside the client area. Otherwise it uses (-1, -1), outside the client area, so the
// hot control gets its leave.
void CWindowManagerUI::on_mouse_leave() {
  tooltip_.hide();
  if (mouse_tracking_) {
    POINT point{-1, -1};
    POINT cursor{};
    RECT client{};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(hwnd_, &cursor);
    ::GetClientRect(hwnd_, &client);
    if (::GetActiveWindow() == hwnd_ && !::IsIconic(hwnd_) && ::PtInRect(&client, cursor)) point = cursor;
    ::SendMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
  }
  mouse_tracking_ = false;
}

bool CWindowManagerUI::on_set_cursor(LPARAM lparam) {
  // Non-client areas keep the default cursor. While the mouse is captured, the message is claimed
  // without a change, so the cursor set at capture stays. Only controls flagged kFlagSetCursor are
  // asked.
  if (LOWORD(lparam) != HTCLIENT) return false;
  if (mouse_captured_) return true;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(hwnd_, &cursor);
  CControlUI* control = find_control_at(cursor);
  if (!control || !(control->control_flags() & kFlagSetCursor)) return false;
  send_event(control, kEventSetCursor);
  return true;
}

// Sends the hot control its leave and the captured control its button-up, then drops control
// focus. If this window is active, keyboard focus goes to its owner, or failing that its parent.
void CWindowManagerUI::on_close() {
  send_event(std::exchange(hot_, nullptr), kEventMouseLeave);
  send_event(std::exchange(captured_, nullptr), kEventButtonUp);
  set_focused_control(nullptr, false);
  if (::GetActiveWindow() == hwnd_) {
    HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    if (!owner) owner = ::GetParent(hwnd_);
    if (owner) ::SetFocus(owner);
  }
  tooltip_.destroy();
}

bool CWindowManagerUI::on_timer(UINT_PTR native_id) {
  // The layered timer id is always claimed, even when there is nothing to draw.
  if (native_id == kLayeredTimerId) {
    if (presenter_.is_on() && presenter_.has_dirty() && !::IsIconic(hwnd_)) on_layered_timer();
    return true;
  }
  CControlUI* control = nullptr;
  UINT id = 0;
  // Other ids are mapped back to the control and the id it chose. An id the timer table does not
  // know is left to default handling.
  if (!timers_.find(native_id, control, id)) return false;
  send_event(control, kEventTimer, id, 0);
  return true;
}

}  // namespace ui
