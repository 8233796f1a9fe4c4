/*
 * Draws a busy ring of spokes whose alpha fades from spoke to spoke. The spokes and the control's
 * text are rendered with GDI+ into an off-screen frame, which is then alpha-blended onto the
 * window. derive rebuilds the spoke angles and colours and renders a frame, and each render_frame
 * also steps the rotation by one spoke. A control timer started in do_init drives the animation;
 * set_visible stops and restarts it, and set_time_interval restarts it.
 */
#include "ui/SpinnerUI.h"

#include <algorithm>
#include <cmath>

#include "ui/AntialiasedText.h"
#include "ui/AttributeValues.h"
#include "ui/Color.h"
#include "ui/GdiPlus.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// The ring's angles use 3.14 for pi, as the spinner always has.
constexpr double kPi = 3.14;

}  // namespace

const wchar_t* CSpinnerUI::class_name() const { return L"Spinner"; }

void* CSpinnerUI::interface_of(const std::wstring& name) {
  if (name == L"Spinner") return this;
  return CControlUI::interface_of(name);
}

void CSpinnerUI::do_init() {
  // Set before the timer starts, so set_visible and set_time_interval touch timers only from now
  // on.
  initialised_ = true;
  derive();
  if (manager_) manager_->set_control_timer(this, kFrameTimerId, static_cast<UINT>(time_interval_));
}

void CSpinnerUI::set_pos(RECT rect, bool invalidate) {
  CControlUI::set_pos(rect, invalidate);
  // The frame is sized from the control, so each move or resize rebuilds it.
  derive();
}

void CSpinnerUI::set_visible(bool visible) {
  // Before do_init no timer is touched; do_init then starts it whatever the visibility.
  if (manager_ && initialised_) {
    if (visible) {
      manager_->set_control_timer(this, kFrameTimerId, static_cast<UINT>(time_interval_));
    } else {
      manager_->kill_control_timer(this, kFrameTimerId);
    }
  }
  CControlUI::set_visible(visible);
}

void CSpinnerUI::set_time_interval(int milliseconds) {
  if (milliseconds == time_interval_) return;
  time_interval_ = milliseconds;
  // While the timer is not running, the interval is only stored, and set_visible(true) later
  // starts the timer with it.
  if (!manager_ || !initialised_ || !visible_) return;
  manager_->kill_control_timer(this, kFrameTimerId);
  manager_->set_control_timer(this, kFrameTimerId, static_cast<UINT>(time_interval_));
}

void CSpinnerUI::set_spoke_count(int count) {
  if (count == spoke_count_) return;
  // Negative counts are stored as 0, which gives frames of background and text only.
  spoke_count_ = std::max(count, 0);
  derive();
}

void CSpinnerUI::set_spoke_color(DWORD argb) {
  if (argb == spoke_color_) return;
  spoke_color_ = argb;
  derive();
}

void CSpinnerUI::derive() {
  const int n = spoke_count_;
  if (n <= 0) {
    // No spokes: nothing to derive, and a frame of background only.
    colors_.clear();
    angles_.clear();
    render_frame();
    return;
  }
  angles_.assign(static_cast<size_t>(n), 0.0);
  colors_.assign(static_cast<size_t>(n), spoke_color_);
  const double step = 360.0 / n;
  // Angles run from one step up to 360: with 8 spokes, 45, 90, ..., 360.
  angles_[0] = step;
  for (int i = 1; i < n; ++i) angles_[static_cast<size_t>(i)] = angles_[static_cast<size_t>(i) - 1] + step;
  // Integer division: with 8 spokes the step is 31, so spokes 1 to 7 get alphas 31 to 217, while
  // spoke 0 keeps the colour's own alpha. With more than 255 spokes the step is 0.
  const DWORD alpha_step = 255 / static_cast<DWORD>(n);
  for (int i = 1; i < n; ++i) {
    const DWORD alpha = (static_cast<DWORD>(i) * alpha_step) & 0xFF;
    colors_[static_cast<size_t>(i)] = (alpha << 24) | (spoke_color_ & 0x00FFFFFF);
  }
  render_frame();
}

void CSpinnerUI::render_frame() {
  frame_.reset();
  const int w = width(), h = height();
  // A zero-sized control or a failed create leaves no frame.
  if (w <= 0 || h <= 0 || !frame_.create(nullptr, w, h)) return;
  // The background is written as premultiplied pixels, as the PARGB bitmap and the AC_SRC_ALPHA
  // blend in do_paint expect.
  if (bk_color_ != 0) std::fill_n(frame_.bits(), static_cast<size_t>(w) * h, premultiplied_pixel(bk_color_));
  if (!colors_.empty()) {
    // Every render, whatever its caller, steps the rotation, so a resize or colour change also
    // advances the animation.
    current_index_ = (current_index_ + 1) % static_cast<int>(colors_.size());
    draw_spokes();
  }
  draw_text_in_frame();
}

void CSpinnerUI::draw_spokes() {
  const int w = frame_.width(), h = frame_.height();
  // The bitmap wraps the frame's own pixels with a stride of w * 4, so GDI+ draws straight into
  // the frame.
  Gdiplus::Bitmap image(w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(frame_.bits()));
  Gdiplus::Graphics graphics(&image);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  const double cx = w / 2, cy = h / 2;
  const size_t n = colors_.size();
  for (size_t j = 0; j < n; ++j) {
    // Colours stay in order while the angles rotate: with 8 spokes and current_index_ 3, colour 0
    // is drawn at angles_[3], 180 degrees, and colour 5 wraps round to angles_[0].
    const size_t i = (static_cast<size_t>(current_index_) + j) % n;
    const double angle = angles_[i] * kPi / 180;
    Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::ARGB>(colors_[j])), static_cast<Gdiplus::REAL>(thickness_));
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    graphics.DrawLine(&pen, static_cast<Gdiplus::REAL>(std::cos(angle) * inner_radius_ + cx),
                      static_cast<Gdiplus::REAL>(std::sin(angle) * inner_radius_ + cy),
                      static_cast<Gdiplus::REAL>(std::cos(angle) * outer_radius_ + cx),
                      static_cast<Gdiplus::REAL>(std::sin(angle) * outer_radius_ + cy));
  }
}

void CSpinnerUI::draw_text_in_frame() {
  const int w = frame_.width(), h = frame_.height();
  // The text area is the frame inset by textpadding, in frame coordinates, and the text lies on
  // top of the spokes.
  const RECT area{text_margins_.left, text_margins_.top, w - text_margins_.right, h - text_margins_.bottom};
  TTextLook look;
  look.color = text_color_;
  look.rendering_hint = rendering_hint_;
  draw_antialiased_text(frame_.dc(), manager_, area, text_, font_, text_style_, look);
}

void CSpinnerUI::do_event(UiEvent& e) {
  // Each tick renders the next frame and asks for a repaint; other events go to the base control.
  if (e.type == kEventTimer && e.wparam == kFrameTimerId) {
    render_frame();
    invalidate();
    return;
  }
  CControlUI::do_event(e);
}

bool CSpinnerUI::do_paint(HDC dc, const RECT& /*area*/, CControlUI* /*stop*/) {
  if (!is_visible()) return true;
  // A frame is made on demand when none exists; if there is still none, nothing is drawn and true
  // is returned, as for a hidden control.
  if (!frame_.ok()) render_frame();
  if (!frame_.ok()) return true;
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, rect_.left, rect_.top, frame_.width(), frame_.height(), frame_.dc(), 0, 0, frame_.width(),
               frame_.height(), blend);
  return true;
}

// Fields written directly here, such as textcolor, font and textpadding, show only from the next
// render_frame.
const AttributeSetter<CSpinnerUI> CSpinnerUI::kAttributes[] = {
    {L"timeinterval", [](CSpinnerUI& c, const std::wstring& v) { c.set_time_interval(parse_int(v)); }},
    {L"spokenum", [](CSpinnerUI& c, const std::wstring& v) { c.set_spoke_count(parse_int(v)); }},
    {L"thickness", [](CSpinnerUI& c, const std::wstring& v) { c.set_thickness(parse_int(v)); }},
    {L"outradius", [](CSpinnerUI& c, const std::wstring& v) { c.set_outer_radius(parse_int(v)); }},
    {L"innerradius", [](CSpinnerUI& c, const std::wstring& v) { c.set_inner_radius(parse_int(v)); }},
    {L"spokecolor", [](CSpinnerUI& c, const std::wstring& v) { c.set_spoke_color(parse_color(v)); }},
    {L"align",
     [](CSpinnerUI& c, const std::wstring& v) {
       // DT_LEFT and DT_TOP are zero, so "left" and "top" just clear the other alignment bits; any
       // other value leaves the style unchanged.
       const UINT mask = DT_LEFT | DT_CENTER | DT_RIGHT;
       if (v == L"left") c.text_style_ = (c.text_style_ & ~mask) | DT_LEFT;
       if (v == L"center") c.text_style_ = (c.text_style_ & ~mask) | DT_CENTER;
       if (v == L"right") c.text_style_ = (c.text_style_ & ~mask) | DT_RIGHT;
     }},
    {L"valign",
     [](CSpinnerUI& c, const std::wstring& v) {
       const UINT mask = DT_TOP | DT_VCENTER | DT_BOTTOM;
       if (v == L"top") c.text_style_ = (c.text_style_ & ~mask) | DT_TOP;
       if (v == L"vcenter") c.text_style_ = (c.text_style_ & ~mask) | DT_VCENTER;
       if (v == L"bottom") c.text_style_ = (c.text_style_ & ~mask) | DT_BOTTOM;
     }},
    {L"textcolor", [](CSpinnerUI& c, const std::wstring& v) { c.text_color_ = parse_color(v); }},
    {L"rhaa", [](CSpinnerUI& c, const std::wstring& v) { c.rendering_hint_ = parse_int(v); }},
    {L"multiline",
     [](CSpinnerUI& c, const std::wstring& v) {
       c.text_style_ = parse_bool(v) ? ((c.text_style_ & ~DT_SINGLELINE) | DT_WORDBREAK)
                                     : ((c.text_style_ & ~DT_WORDBREAK) | DT_SINGLELINE);
     }},
    {L"font", [](CSpinnerUI& c, const std::wstring& v) { c.font_ = parse_int(v); }},
    {L"textpadding", [](CSpinnerUI& c, const std::wstring& v) { c.text_margins_ = parse_rect(v); }},
};

void CSpinnerUI::apply_attribute(const std::wstring& name, const std::wstring& value) {
  // Names not in the table fall through to the base control's attributes.
  if (!apply_from_table(*this, kAttributes, name, value)) CControlUI::apply_attribute(name, value);
}

}  // namespace ui
