/*
 * Implements the button control on top of the label. Mouse and key events update state bits (hot,
 * pushed, captured, disabled), and painting picks the background colour, status image and text
 * colour from those bits plus focus. A press marks the button pushed and captured, later moves
 * toggle pushed by whether the pointer is still inside, and a release inside raises "click"
 * through activate. With a fade step set, entering and leaving start a 30 ms timer that walks
 * fade_level_ between 0 and 255, which cross-fades the normal and hot images. Skin attributes
 * reach the setters through the exact-case kAttributes table, with the label's table as fallback.
 */
#include "ui/ButtonUI.h"

#include <algorithm>

#include "ui/AttributeValues.h"
#include "ui/Color.h"
#include "ui/ImageInfo.h"
#include "ui/PaintHelper.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// This relies on every mouse event type lying between kEventMouseMove and kEventScrollWheel in the
// event numbering.
bool is_mouse_event(int type) { return type >= kEventMouseMove && type <= kEventScrollWheel; }

// The description with a source rectangle added; a plain image name becomes
// the file of a key='value' description first.
std::wstring with_source(const std::wstring& description, const RECT& source) {
  std::wstring text = description.find(L"='") == std::wstring::npos ? L"file='" + description + L"'" : description;
  return text + L" source='" + std::to_wstring(source.left) + L"," + std::to_wstring(source.top) + L"," +
         std::to_wstring(source.right) + L"," + std::to_wstring(source.bottom) + L"'";
}

}  // namespace

// Button text is centred on one line by default. The style attributes handled by the label can
// still change it.
CButtonUI::CButtonUI() { text_style_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

const wchar_t* CButtonUI::class_name() const { return L"Button"; }

void* CButtonUI::interface_of(const std::wstring& name) {
  if (name == L"Button") return this;
  return CLabelUI::interface_of(name);
}

UINT CButtonUI::control_flags() const {
  UINT flags = 0;
  if (is_keyboard_enabled()) flags |= kFlagTabStop;
  if (is_enabled()) flags |= kFlagSetCursor;
  return flags;
}

// Focus is not stored in state_. It is taken from is_focused() each time the bits are read.
UINT CButtonUI::state() const { return is_focused() ? (state_ | kButtonFocused) : state_; }

bool CButtonUI::activate() {
  // The label's own checks come first; if they refuse, no "click" is sent and false is returned.
  if (!CLabelUI::activate()) return false;
  if (manager_) manager_->send_notification(this, kNotifyClick, 0, 0, false);
  return true;
}

void CButtonUI::set_enabled(bool enabled) {
  // Disabling replaces every bit with kButtonDisabled, which drops hot, pushed and captured.
  // Enabling clears only the disabled bit.
  state_ = enabled ? (state_ & ~kButtonDisabled) : kButtonDisabled;
  CLabelUI::set_enabled(enabled);
  invalidate();
}

void CButtonUI::do_event(UiEvent& e) {
  // When mouse_ is off, mouse events are not handled here at all. They go to the parent, or to the
  // label when there is no parent.
  if (!mouse_ && is_mouse_event(e.type)) {
    if (parent_) {
      parent_->do_event(e);
    } else {
      CLabelUI::do_event(e);
    }
    return;
  }
  switch (e.type) {
    case kEventKeyDown:
      // Space or Enter activates only a visible, keyboard-enabled, enabled button. Otherwise the
      // key goes on to the label.
      if ((e.key == VK_SPACE || e.key == VK_RETURN) && is_visible() && is_keyboard_enabled() && is_enabled()) {
        activate();
        return;
      }
      break;
    case kEventButtonDown:
    case kEventDoubleClick:
      if (contains(e.point) && is_enabled()) {
        // A press outside the rectangle or on a disabled button changes nothing, but the event is
        // still consumed.
        state_ |= kButtonPushed | kButtonCaptured;
        invalidate();
      }
      return;
    case kEventMouseMove:
      if (state_ & kButtonCaptured) {
        // While captured, sliding off clears pushed and sliding back sets it again, so the pushed
        // look follows the pointer.
        state_ = contains(e.point) ? (state_ | kButtonPushed) : (state_ & ~kButtonPushed);
        invalidate();
      }
      return;
    case kEventButtonUp:
      if (state_ & kButtonCaptured) {
        // The state is settled before "click": its listener may take
        // this button away.
        const bool fire = contains(e.point) && is_enabled();
        state_ &= ~(kButtonPushed | kButtonCaptured);
        invalidate();
        if (fire) activate();
      }
      return;
    case kEventMouseEnter: on_mouse_enter(e); return;
    case kEventMouseLeave: on_mouse_leave(e); return;
    // Any cursor name other than "arrow" gives the hand cursor.
    case kEventSetCursor: ::SetCursor(::LoadCursorW(nullptr, cursor_ == L"arrow" ? IDC_ARROW : IDC_HAND)); return;
    case kEventContextMenu:
      if (context_menu_ && is_enabled() && manager_) {
        manager_->send_notification(this, kNotifyMenu, e.wparam, e.lparam, false);
      }
      return;
    case kEventTimer:
      // Only the fade timer is handled here; other timer ids reach the label.
      if (e.wparam == kFadeTimerId) {
        on_fade_tick();
        return;
      }
      break;
    default: break;
  }
  CLabelUI::do_event(e);
}

void CButtonUI::on_mouse_enter(const UiEvent& e) {
  // An enter whose point lies outside the rectangle is ignored entirely, with no hot bit and no
  // notification.
  if (!contains(e.point)) return;
  if (is_enabled()) {
    state_ |= kButtonHot;
    invalidate();
  }
  if (manager_) {
    manager_->send_notification(this, kNotifyMouseEnter, 0, 0, false);
    // The notification and the fade timer are sent even for a disabled button; only the hot bit
    // needs it enabled.
    if (fade_step_) manager_->set_control_timer(this, kFadeTimerId, 30);
  }
}

void CButtonUI::on_mouse_leave(const UiEvent& e) {
  if (!manager_) return;
  if (contains(e.point)) {
    // Left for a control on top of this one: the leave comes later.
    manager_->add_mouse_leave_needed(this);
    return;
  }
  state_ &= ~kButtonHot;
  invalidate();
  manager_->send_notification(this, kNotifyMouseLeave, 0, 0, false);
  if (fade_step_) manager_->set_control_timer(this, kFadeTimerId, 30);
}

// Hot drives fade_level_ down toward 0 and not-hot drives it up toward 255. With a step of 40 from
// 255 it goes 215, 175, 135, 95, 55, 15, 0, and at an end the timer is killed.
void CButtonUI::on_fade_tick() {
  if (state_ & kButtonHot) {
    // The step is applied in int before the cast, so the level clamps at 0 or 255 and does not
    // wrap around.
    fade_level_ = static_cast<BYTE>(std::max(0, fade_level_ - fade_step_));
  } else {
    fade_level_ = static_cast<BYTE>(std::min(255, fade_level_ + fade_step_));
  }
  if ((fade_level_ == 0 || fade_level_ == 255) && manager_) manager_->kill_control_timer(this, kFadeTimerId);
  invalidate();
}

void CButtonUI::set_hot_text_color(DWORD argb) {
  hot_text_color_ = argb;
  invalidate();
}

void CButtonUI::set_pushed_text_color(DWORD argb) {
  pushed_text_color_ = argb;
  invalidate();
}

void CButtonUI::set_focused_text_color(DWORD argb) {
  focused_text_color_ = argb;
  invalidate();
}

void CButtonUI::set_hot_bk_color(DWORD argb) {
  hot_bk_color_ = argb;
  invalidate();
}

void CButtonUI::set_focused_bk_color(DWORD argb) {
  focused_bk_color_ = argb;
  invalidate();
}

void CButtonUI::set_normal_image(const std::wstring& description) {
  normal_image_.set_text(description);
  invalidate();
}

void CButtonUI::set_hot_image(const std::wstring& description) {
  hot_image_.set_text(description);
  invalidate();
}

void CButtonUI::set_hot_fore_image(const std::wstring& description) {
  hot_fore_image_.set_text(description);
  invalidate();
}

void CButtonUI::set_pushed_image(const std::wstring& description) {
  pushed_image_.set_text(description);
  invalidate();
}

void CButtonUI::set_pushed_fore_image(const std::wstring& description) {
  pushed_fore_image_.set_text(description);
  invalidate();
}

void CButtonUI::set_focused_image(const std::wstring& description) {
  focused_image_.set_text(description);
  invalidate();
}

void CButtonUI::set_disabled_image(const std::wstring& description) {
  disabled_image_.set_text(description);
  invalidate();
}

// The whole picture must first be loaded through a draw with no context; otherwise nothing
// changes. A 500-wide picture gives five 100-wide parts. With 503 the last 3 columns are unused,
// since the width is divided by 5 in integers.
void CButtonUI::set_five_status_image(const std::wstring& description) {
  CImageDescriptionCache whole;
  whole.set_text(description);
  if (!CPaintHelper::draw_image(nullptr, manager_, rect_, rect_, whole) || !whole.image()) return;
  const int part = whole.image()->width / 5;
  const int height = whole.image()->height;
  CImageDescriptionCache* looks[] = {&normal_image_, &hot_image_, &pushed_image_, &focused_image_, &disabled_image_};
  // Each look gets the same description with a source rectangle added. A plain name "b.png" with
  // part 0 of a 500×40 picture becomes file='b.png' source='0,0,100,40'.
  for (int i = 0; i < 5; ++i) looks[i]->set_text(with_source(description, RECT{i * part, 0, (i + 1) * part, height}));
  invalidate();
}

// Names are matched case-sensitively. For "fadedelta" the integer is cut to a byte, so 300 becomes
// 44 and 0 switches fading off.
const AttributeSetter<CButtonUI> CButtonUI::kAttributes[] = {
    {L"normalimage", [](CButtonUI& c, const std::wstring& v) { c.set_normal_image(v); }},
    {L"hotimage", [](CButtonUI& c, const std::wstring& v) { c.set_hot_image(v); }},
    {L"pushedimage", [](CButtonUI& c, const std::wstring& v) { c.set_pushed_image(v); }},
    {L"focusedimage", [](CButtonUI& c, const std::wstring& v) { c.set_focused_image(v); }},
    {L"disabledimage", [](CButtonUI& c, const std::wstring& v) { c.set_disabled_image(v); }},
    {L"foreimage", [](CButtonUI& c, const std::wstring& v) { c.set_fore_image(v); }},
    {L"hotforeimage", [](CButtonUI& c, const std::wstring& v) { c.set_hot_fore_image(v); }},
    {L"fivestatusimage", [](CButtonUI& c, const std::wstring& v) { c.set_five_status_image(v); }},
    {L"fadedelta", [](CButtonUI& c, const std::wstring& v) { c.set_fade_delta(static_cast<BYTE>(parse_int(v))); }},
    {L"hotbkcolor", [](CButtonUI& c, const std::wstring& v) { c.set_hot_bk_color(parse_color(v)); }},
    {L"hottextcolor", [](CButtonUI& c, const std::wstring& v) { c.set_hot_text_color(parse_color(v)); }},
    {L"pushedtextcolor", [](CButtonUI& c, const std::wstring& v) { c.set_pushed_text_color(parse_color(v)); }},
    {L"focusedtextcolor", [](CButtonUI& c, const std::wstring& v) { c.set_focused_text_color(parse_color(v)); }},
    {L"focusedbkcolor", [](CButtonUI& c, const std::wstring& v) { c.set_focused_bk_color(parse_color(v)); }},
    {L"cursor", [](CButtonUI& c, const std::wstring& v) { c.set_cursor_name(v); }},
};

void CButtonUI::apply_attribute(const std::wstring& name, const std::wstring& value) {
  // Names not in the button's table go on to the label's attributes.
  if (!apply_from_table(*this, kAttributes, name, value)) CLabelUI::apply_attribute(name, value);
}

void CButtonUI::fill(HDC dc, DWORD argb) {
  // An opaque colour only needs the part being painted; a blended one is
  // laid over the whole control like the normal background.
  CPaintHelper::fill_color(dc, color_alpha(argb) == 0xFF ? paint_rect_ : rect_, argb);
}

// Priority is disabled, then focused, then hot. A colour of 0 counts as unset, so that state falls
// through to the plain control background.
void CButtonUI::paint_bk_color(HDC dc) {
  if (!is_enabled() && disabled_bk_color_ != 0) {
    fill(dc, disabled_bk_color_);
  } else if (is_focused() && focused_bk_color_ != 0) {
    fill(dc, focused_bk_color_);
  } else if ((state_ & kButtonHot) && hot_bk_color_ != 0) {
    fill(dc, hot_bk_color_);
  } else {
    CControlUI::paint_bk_color(dc);
  }
}

bool CButtonUI::draw(HDC dc, CImageDescriptionCache& image) {
  return CPaintHelper::draw_image(dc, manager_, rect_, paint_rect_, image);
}

// The opacity passed in is scaled by the description's own fade. For example 128 with a fade of
// 100 gives 128*100/255 = 50, and a result of 0 draws nothing but still reports success.
bool CButtonUI::draw_faded(HDC dc, CImageDescriptionCache& image, BYTE fade) {
  if (!CPaintHelper::draw_image(nullptr, manager_, rect_, paint_rect_, image) || !image.image()) return false;
  const TImageDescription& d = image.description();
  const TImageInfo& info = *image.image();
  const TImagePlacement placed = CPaintHelper::place_image(d, info, rect_);
  const BYTE combined = static_cast<BYTE>(fade * d.fade / 255);
  if (combined == 0) return true;
  CPaintHelper::draw_image_pieces(dc, info, placed.dest, paint_rect_, placed.source, d.corner, combined, d.hole,
                                  d.xtiled, d.ytiled);
  return true;
}

void CButtonUI::draw_normal_or_faded(HDC dc) {
  // Without a fade step or a hot image this is just the normal image. Otherwise the normal image
  // is drawn at fade_level_ and the hot image at its complement, so a level of 255 shows only the
  // normal image.
  if (fade_step_ == 0 || hot_image_.empty()) {
    draw(dc, normal_image_);
    return;
  }
  draw_faded(dc, normal_image_, fade_level_);
  draw_faded(dc, hot_image_, static_cast<BYTE>(255 - fade_level_));
}

// Looks are chosen in the order disabled, pushed, hot, focused, normal. A disabled, pushed or
// non-fading hot image that fails to draw falls back to the normal image, and the disabled look
// gets no fore image.
void CButtonUI::paint_status_image(HDC dc) {
  if (!is_enabled()) {
    if (!draw(dc, disabled_image_)) draw(dc, normal_image_);
    return;
  }
  if (state_ & kButtonPushed) {
    if (!draw(dc, pushed_image_)) draw(dc, normal_image_);
    draw(dc, pushed_fore_image_);
    return;
  }
  if (state_ & kButtonHot) {
    // While fading runs, the hot state keeps cross-fading, so the hot image builds up over the
    // timer ticks and does not appear at once.
    if (fade_step_ != 0) {
      draw_normal_or_faded(dc);
    } else if (!draw(dc, hot_image_)) {
      draw(dc, normal_image_);
    }
    draw(dc, hot_fore_image_);
    return;
  }
  if (is_focused() && !focused_image_.empty()) {
    draw(dc, focused_image_);
    draw(dc, fore_image_);
    return;
  }
  draw_normal_or_faded(dc);
  draw(dc, fore_image_);
}

void CButtonUI::paint_text(HDC dc) {
  // Text colour goes pushed, then hot, then focused. A colour of 0 counts as unset, and the last
  // fallback is the label's normal or disabled colour.
  DWORD color = 0;
  if ((state_ & kButtonPushed) && pushed_text_color_ != 0) {
    color = pushed_text_color_;
  } else if ((state_ & kButtonHot) && hot_text_color_ != 0) {
    color = hot_text_color_;
  } else if (is_focused() && focused_text_color_ != 0) {
    color = focused_text_color_;
  } else {
    color = is_enabled() ? effective_text_color() : effective_disabled_text_color();
  }
  draw_label_text(dc, color, false);
}

}  // namespace ui
