/*
 * Keeps the list of live managers, binds a manager to its window and its control tree, and
 * forwards names, timers, focus, skin resources and notifications to the helper objects it holds.
 * A control removed from the tree first loses every reference the manager holds to it, then waits
 * in delayed_cleanup_. Such controls, and asynchronous notifications, wait for
 * kAsyncNotifyMessage: handling it empties the notification queue first and then deletes the
 * parked controls. bind_window clears the name table that attach_root fills, so a window is bound
 * before its tree is attached. Invalidation goes to the presenter's dirty area for a layered
 * window and to the window otherwise.
 */
#include "ui/WindowManagerUI.h"

#include <algorithm>

#include "ui/ControlUI.h"
#include "ui/GdiplusSession.h"

namespace ui {
namespace {

std::vector<CWindowManagerUI*>& all_managers() {
  // A function-local static is built on first use, so managers constructed from other files'
  // static objects still find it. Its order is construction order, which pre_translate walks
  // backwards.
  static std::vector<CWindowManagerUI*> managers;
  return managers;
}

// Always returns nullptr, so the walk goes on through every control.
CControlUI* reap_from(CControlUI* control, void* data) {
  static_cast<CWindowManagerUI*>(data)->reap_objects(control);
  return nullptr;
}

}  // namespace

CWindowManagerUI::CWindowManagerUI() {
  // Each manager starts its own GDI+ session and stops it with the same token in the destructor.
  gdiplus_token_ = start_gdiplus();
  all_managers().push_back(this);
}

CWindowManagerUI::~CWindowManagerUI() {
  // Parked controls are deleted and queued notifications dropped before the root is deleted. The
  // window's context is released while hwnd_ still names its window.
  destroy_delayed();
  async_queue_.clear();
  if (root_) {
    CControlUI* root = std::exchange(root_, nullptr);
    root->delete_self();
  }
  timers_.clear();
  resources_.clear();
  tooltip_.destroy();
  offscreen_.reset();
  if (paint_dc_) ::ReleaseDC(hwnd_, paint_dc_);
  auto& managers = all_managers();
  managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
  stop_gdiplus(gdiplus_token_);
}

const std::vector<CWindowManagerUI*>& CWindowManagerUI::managers() { return all_managers(); }

void CWindowManagerUI::bind_window(HWND hwnd) {
  names_.clear();
  resources_.clear();
  window_attributes_.clear();
  timers_.clear();
  // The old context is released against the old window before hwnd_ changes.
  if (paint_dc_) ::ReleaseDC(hwnd_, paint_dc_);
  hwnd_ = hwnd;
  paint_dc_ = hwnd ? ::GetDC(hwnd) : nullptr;
  timers_.set_window(hwnd);
  presenter_.bind_window(hwnd);
}

bool CWindowManagerUI::attach_root(CControlUI* root) {
  set_focused_control(nullptr, false);
  // Every reference into the old tree is dropped before it is parked. This includes the hot,
  // captured and key-down controls and the pending leaves.
  hot_ = captured_ = key_down_ = nullptr;
  mouse_leave_needed_.clear();
  if (root_) {
    // Controls parked earlier are deleted now, and queued notifications are dropped, since they
    // may name controls of the old tree.
    destroy_delayed();
    async_queue_.clear();
    names_.clear();
    add_delayed_cleanup(root_);
  }
  root_ = root;
  // These flags make the next paint lay out, send "windowinit" and set the initial Tab focus. They
  // are set even for a null root, which returns false.
  update_needed_ = true;
  windowinit_pending_ = true;
  focus_.need_tab_focus();
  if (!root_) return false;
  init_controls(root_, nullptr);
  invalidate_all();
  return true;
}

void CWindowManagerUI::init_controls(CControlUI* control, CControlUI* parent) {
  if (!control) return;
  control->set_manager(this, parent, true);
  // Children come before their container, and a later control replaces
  // an earlier one of the same name.
  names_.enter_tree(control);
}

void CWindowManagerUI::rename_control(CControlUI* control, const std::wstring& previous_name) {
  names_.rename(control, previous_name, root_);
}

// Clears every pointer the manager or its helpers hold to the control. This covers timers, names
// and queued notifications.
void CWindowManagerUI::reap_objects(CControlUI* control) {
  if (control == hot_) hot_ = nullptr;
  if (control == captured_) captured_ = nullptr;
  focus_.forget(control);
  if (control == key_down_) key_down_ = nullptr;
  mouse_leave_needed_.erase(std::remove(mouse_leave_needed_.begin(), mouse_leave_needed_.end(), control),
                            mouse_leave_needed_.end());
  timers_.kill_all(control);
  names_.forget(control);
  async_queue_.forget(control);
}

void CWindowManagerUI::add_delayed_cleanup(CControlUI* control) {
  if (!control) return;
  // Reaps each control of the subtree, then detaches it. At most one asynchronous message is
  // outstanding. Without a window, the subtree waits until destroy_delayed runs from attach_root
  // or the destructor.
  control->find_control(reap_from, this, kFindAll);
  control->set_manager(nullptr, nullptr, false);
  delayed_cleanup_.push_back(control);
  if (!async_posted_ && hwnd_) async_posted_ = ::PostMessageW(hwnd_, kAsyncNotifyMessage, 0, 0) != FALSE;
}

void CWindowManagerUI::destroy_delayed() {
  std::vector<CControlUI*> doomed;
  // Swapped out first, so a control parked while these are deleted goes into the fresh list and
  // waits for the next message.
  doomed.swap(delayed_cleanup_);
  for (CControlUI* control : doomed) control->delete_self();
}

void CWindowManagerUI::add_listener(INotifyListener* listener) { listeners_.add(listener); }

void CWindowManagerUI::remove_listener(INotifyListener* listener) { listeners_.remove(listener); }

void CWindowManagerUI::add_message_filter(IMessageFilter* filter) {
  // Null and already-registered filters are ignored.
  if (filter && std::find(message_filters_.begin(), message_filters_.end(), filter) == message_filters_.end()) {
    message_filters_.push_back(filter);
  }
}

void CWindowManagerUI::remove_message_filter(IMessageFilter* filter) {
  message_filters_.erase(std::remove(message_filters_.begin(), message_filters_.end(), filter), message_filters_.end());
}

CControlUI* CWindowManagerUI::find_control(const std::wstring& name) const { return names_.find(name); }

CControlUI* CWindowManagerUI::find_control_at(POINT point) const {
  if (!root_) return nullptr;
  // The lambda accepts the first control the search offers, so the result is the topmost visible
  // control under the point. The point travels as the search data.
  return root_->find_control([](CControlUI* control, void*) { return control; }, &point,
                             kFindVisible | kFindHitTest | kFindTopFirst);
}

void CWindowManagerUI::send_notification(CControlUI* sender, const std::wstring& type, WPARAM wparam, LPARAM lparam,
                                         bool async) {
  TNotify msg;
  msg.type = type;
  msg.sender = sender;
  msg.wparam = wparam;
  msg.lparam = lparam;
  send_notification(msg, async, false);
}

void CWindowManagerUI::send_notification(TNotify& msg, bool async, bool allow_repeat) {
  // Every notification, sent now or queued, carries the last mouse point and the tick count of
  // this call.
  msg.point = last_mouse_;
  msg.timestamp = ::GetTickCount();
  if (async) {
    async_queue_.push(msg, allow_repeat);
    // One posted message serves every notification queued before it is handled.
    if (!async_posted_ && hwnd_) async_posted_ = ::PostMessageW(hwnd_, kAsyncNotifyMessage, 0, 0) != FALSE;
    return;
  }
  listeners_.tell(msg);
}

void CWindowManagerUI::deliver_async_notifications() {
  // Cleared before delivery, so a notification queued by a listener posts a fresh message.
  async_posted_ = false;
  TNotify msg;
  while (async_queue_.pop(msg)) listeners_.tell(msg);
  destroy_delayed();
}

bool CWindowManagerUI::set_control_timer(CControlUI* control, UINT id, UINT elapse_ms) {
  return timers_.set(control, id, elapse_ms);
}

bool CWindowManagerUI::kill_control_timer(CControlUI* control, UINT id) { return timers_.kill(control, id); }

void CWindowManagerUI::kill_control_timers(CControlUI* control) { timers_.kill_all(control); }

void CWindowManagerUI::send_event(CControlUI* control, int type, WPARAM wparam, LPARAM lparam, WORD key) {
  if (!control) return;
  UiEvent e;
  e.type = type;
  e.sender = control;
  e.timestamp = ::GetTickCount();
  e.point = last_mouse_;
  e.key = key;
  // GetKeyState is negative while the key is down, as of the message now being processed.
  if (::GetKeyState(VK_LBUTTON) < 0) e.key_state |= kKeyStateLButton;
  if (::GetKeyState(VK_RBUTTON) < 0) e.key_state |= kKeyStateRButton;
  if (::GetKeyState(VK_SHIFT) < 0) e.key_state |= kKeyStateShift;
  if (::GetKeyState(VK_CONTROL) < 0) e.key_state |= kKeyStateControl;
  if (::GetKeyState(VK_MENU) < 0) e.key_state |= kKeyStateAlt;
  e.wparam = wparam;
  e.lparam = lparam;
  control->event(e);
}

void CWindowManagerUI::set_focused_control(CControlUI* control, bool take_window_focus) {
  focus_.set_focused(control, take_window_focus);
}

bool CWindowManagerUI::set_next_tab_control(bool forward) { return focus_.move_to_next(forward); }

void CWindowManagerUI::set_focus_needed(CControlUI* control) { focus_.set_needed(control); }

void CWindowManagerUI::capture() {
  if (hwnd_) ::SetCapture(hwnd_);
  // The flag is set even without a window, and on_mouse_move and on_set_cursor obey it.
  mouse_captured_ = true;
}

void CWindowManagerUI::release_capture() {
  ::ReleaseCapture();
  mouse_captured_ = false;
}

void CWindowManagerUI::add_mouse_leave_needed(CControlUI* control) {
  if (std::find(mouse_leave_needed_.begin(), mouse_leave_needed_.end(), control) == mouse_leave_needed_.end()) {
    mouse_leave_needed_.push_back(control);
  }
}

void CWindowManagerUI::invalidate(const RECT& rect) {
  if (!hwnd_ || ::IsRectEmpty(&rect)) return;
  if (presenter_.is_on()) {
    presenter_.add_dirty(rect);
    return;
  }
  ::InvalidateRect(hwnd_, &rect, FALSE);
}

void CWindowManagerUI::invalidate_all() {
  if (!hwnd_) return;
  if (presenter_.is_on()) {
    presenter_.set_all_dirty();
    return;
  }
  ::InvalidateRect(hwnd_, nullptr, FALSE);
}

RECT CWindowManagerUI::caption_rect() const {
  RECT caption = caption_;
  // Example: a bottom of -1 with a window spanning from top 100 to bottom 400 gives a caption
  // bottom of 300.
  if (caption.bottom == -1 && hwnd_) {
    RECT window;
    ::GetWindowRect(hwnd_, &window);
    caption.bottom = window.bottom - window.top;
  }
  return caption;
}

void CWindowManagerUI::set_initial_size(int cx, int cy) {
  initial_size_ = SIZE{cx, cy};
  // Only a bound window without a tree is resized at once. Later calls only store the size.
  if (hwnd_ && !root_) {
    ::SetWindowPos(hwnd_, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

void CWindowManagerUI::set_layered(bool layered) {
  // When switch_on reports false, nothing is repainted. Turning layering on also relays out the
  // tree, because the layout area then comes from the presenter.
  if (!presenter_.switch_on(layered)) return;
  if (layered) {
    invalidate_all();
    if (root_) root_->need_update();
  } else {
    ::InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

void CWindowManagerUI::set_layered_opacity(BYTE opacity) {
  presenter_.set_opacity(opacity);
  invalidate_all();
}

void CWindowManagerUI::set_layered_image(const std::wstring& description) {
  presenter_.set_background(description);
  // Setting a layered image always turns layering on.
  set_layered(true);
  invalidate_all();
}

void CWindowManagerUI::set_layered_inset(const RECT& inset) {
  presenter_.set_inset(inset);
  invalidate_all();
}

void CWindowManagerUI::set_shadow_size(int size) {
  presenter_.set_shadow_size(size);
  // The shadow size changes the presenter's content area, so the tree must be laid out again.
  if (root_) root_->need_update();
}

void CWindowManagerUI::keep_window_attribute(const std::wstring& name, const std::wstring& value) {
  window_attributes_[name] = value;
}

std::wstring CWindowManagerUI::window_attribute(const std::wstring& name) const {
  auto found = window_attributes_.find(name);
  // An unknown name yields an empty string, the same as a stored empty value.
  return found == window_attributes_.end() ? std::wstring() : found->second;
}

TFontInfo* CWindowManagerUI::add_skin_font(int id, const std::wstring& face, int size, bool bold, bool underline,
                                           bool italic, bool strikeout, bool shared) {
  return resources_.add_font(id, face, size, bold, underline, italic, strikeout, shared);
}

TFontInfo* CWindowManagerUI::set_default_skin_font(const std::wstring& face, int size, bool bold, bool underline,
                                                   bool italic, bool strikeout, bool shared) {
  return resources_.set_default_font(face, size, bold, underline, italic, strikeout, shared);
}

TFontInfo* CWindowManagerUI::skin_font(int id) const { return resources_.font(id); }

TFontInfo* CWindowManagerUI::default_font() const { return resources_.default_font(); }

std::shared_ptr<TImageInfo> CWindowManagerUI::add_skin_image(const std::wstring& name, const std::wstring& type,
                                                             DWORD mask, bool use_hsl, bool shared) {
  return resources_.add_image(name, type, mask, use_hsl, shared);
}

std::shared_ptr<TImageInfo> CWindowManagerUI::skin_image(const std::wstring& name) const {
  return resources_.image(name);
}

std::shared_ptr<TImageInfo> CWindowManagerUI::skin_image_ex(const std::wstring& name, const std::wstring& type,
                                                            DWORD mask, bool use_hsl) {
  return resources_.image_ex(name, type, mask, use_hsl);
}

void CWindowManagerUI::add_element_defaults(const std::wstring& element, const std::wstring& attributes, bool shared) {
  resources_.add_defaults(element, attributes, shared);
}

const std::wstring* CWindowManagerUI::find_element_defaults(const std::wstring& element) const {
  return resources_.find_defaults(element);
}

}  // namespace ui
