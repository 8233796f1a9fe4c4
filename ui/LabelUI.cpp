/*
 * Implements the label control, which stores its text style, colours, font, margins and effect
 * settings and draws its text. Each setter that can change the text's size marks the cached size
 * dirty, and most setters request a repaint. The attribute table maps skin attribute names to
 * these setters, or writes straight into the look_ fields used by the anti-aliasing renderer.
 * estimate_size reuses the result of measure until the size goes stale. Painting picks the enabled
 * or disabled colour and then draws either with the platform's formatted text call or with the
 * anti-aliasing renderer.
 */
#include "ui/LabelUI.h"

#include <algorithm>
#include <cwchar>

#include "ui/AttributeValues.h"
#include "ui/Color.h"
#include "ui/FontInfo.h"
#include "ui/GdiHandles.h"
#include "ui/PaintHelper.h"
#include "ui/ResourceTable.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// Plain substring test, so a word also matches inside a longer value. For example, "center" is
// found in "vcenter".
bool contains(const std::wstring& value, const wchar_t* word) { return value.find(word) != std::wstring::npos; }

// "align" and "valign" test the words in order; the last match wins.
UINT horizontal_style(const std::wstring& value, UINT style) {
  // The mask clears every other horizontal flag before one is set, so only one alignment is kept.
  // DT_LEFT and DT_TOP are zero, so "left" and "top" work by clearing the other bits.
  const UINT mask = DT_LEFT | DT_CENTER | DT_RIGHT;
  if (contains(value, L"left")) style = (style & ~mask) | DT_LEFT;
  if (contains(value, L"center")) style = (style & ~mask) | DT_CENTER;
  if (contains(value, L"right")) style = (style & ~mask) | DT_RIGHT;
  return style;
}

UINT vertical_style(const std::wstring& value, UINT style) {
  const UINT mask = DT_TOP | DT_VCENTER | DT_BOTTOM;
  if (contains(value, L"top")) style = (style & ~mask) | DT_TOP;
  if (contains(value, L"vcenter")) style = (style & ~mask) | DT_VCENTER;
  if (contains(value, L"bottom")) style = (style & ~mask) | DT_BOTTOM;
  return style;
}

// Moves each side inward by its margin. For example, {0,0,100,20} with margins {4,2,4,2} gives
// {4,2,96,18}.
RECT shrunk(const RECT& r, const RECT& margins) {
  return RECT{r.left + margins.left, r.top + margins.top, r.right - margins.right, r.bottom - margins.bottom};
}

}  // namespace

const wchar_t* CLabelUI::class_name() const { return L"Label"; }

// Answers "Label" with itself and passes every other name to the base, so lookups for base
// interfaces still work.
void* CLabelUI::interface_of(const std::wstring& name) {
  if (name == L"Label") return this;
  return CControlUI::interface_of(name);
}

// Unchanged text returns early, so no re-measure is forced. The dirty flag is set before the base
// stores the new text.
void CLabelUI::set_text(const std::wstring& text) {
  if (text == text_) return;
  size_dirty_ = true;
  CControlUI::set_text(text);
}

// Wrapping, alignment and ellipsis flags all feed the DT_CALCRECT measurement, so every style
// change marks the size stale.
void CLabelUI::set_text_style(UINT style) {
  text_style_ = style;
  size_dirty_ = true;
  invalidate();
}

void CLabelUI::set_text_color(DWORD argb) {
  // For example, 0x00FF0000 becomes 0xFFFF0000. A value of 0 stays 0, and effective_text_color
  // reads that as "use the default colour".
  if (color_alpha(argb) == 0 && (argb & 0x00FFFFFF) != 0) argb |= 0xFF000000;
  text_color_ = argb;
  invalidate();
}

// A value of 0 means the manager's disabled colour is used, and no alpha fix-up is made here.
void CLabelUI::set_disabled_text_color(DWORD argb) {
  disabled_text_color_ = argb;
  invalidate();
}

void CLabelUI::set_disabled_bk_color(DWORD argb) {
  disabled_bk_color_ = argb;
  invalidate();
}

// The index is looked up through the manager's skin fonts when the text is drawn or measured.
void CLabelUI::set_font(int index) {
  font_ = index;
  size_dirty_ = true;
  invalidate();
}

void CLabelUI::set_text_margins(const RECT& margins) {
  text_margins_ = margins;
  size_dirty_ = true;
  invalidate();
}

// The two flags are kept mutually exclusive, and is_multiline reads only DT_SINGLELINE.
void CLabelUI::set_multiline(bool multiline) {
  if (multiline) {
    set_text_style((text_style_ | DT_WORDBREAK) & ~DT_SINGLELINE);
  } else {
    set_text_style((text_style_ | DT_SINGLELINE) & ~DT_WORDBREAK);
  }
}

// Only a repaint is requested, because this flag does not affect measure.
void CLabelUI::set_show_html(bool show) {
  show_html_ = show;
  invalidate();
}

// Effect mode widens the measured width, so the size must be measured again.
void CLabelUI::set_effect_mode(bool on) {
  effect_mode_ = on;
  size_dirty_ = true;
  invalidate();
}

// Entries that write look_ directly neither invalidate nor mark the size dirty. Their values are
// used at the next paint.
const AttributeSetter<CLabelUI> CLabelUI::kAttributes[] = {
    {L"align", [](CLabelUI& c, const std::wstring& v) { c.set_text_style(horizontal_style(v, c.text_style_)); }},
    {L"valign", [](CLabelUI& c, const std::wstring& v) { c.set_text_style(vertical_style(v, c.text_style_)); }},
    {L"endellipsis", [](CLabelUI& c, const std::wstring& v) {
         c.set_text_style(parse_bool(v) ? (c.text_style_ | DT_END_ELLIPSIS) : (c.text_style_ & ~DT_END_ELLIPSIS));
     }},
    {L"font", [](CLabelUI& c, const std::wstring& v) { c.set_font(parse_int(v)); }},
    {L"textcolor", [](CLabelUI& c, const std::wstring& v) { c.set_text_color(parse_color(v)); }},
    {L"disabledtextcolor", [](CLabelUI& c, const std::wstring& v) { c.set_disabled_text_color(parse_color(v)); }},
    {L"disabledbkcolor", [](CLabelUI& c, const std::wstring& v) { c.set_disabled_bk_color(parse_color(v)); }},
    {L"textpadding", [](CLabelUI& c, const std::wstring& v) { c.set_text_margins(parse_rect(v)); }},
    {L"multiline", [](CLabelUI& c, const std::wstring& v) { c.set_multiline(parse_bool(v)); }},
    {L"showhtml", [](CLabelUI& c, const std::wstring& v) { c.set_show_html(parse_bool(v)); }},
    {L"enabledeffect", [](CLabelUI& c, const std::wstring& v) { c.set_effect_mode(parse_bool(v)); }},
    {L"rhaa", [](CLabelUI& c, const std::wstring& v) { c.look_.rendering_hint = parse_int(v); }},
    {L"enabledluminous", [](CLabelUI& c, const std::wstring& v) { c.look_.luminous = parse_bool(v); }},
    {L"luminousfuzzy", [](CLabelUI& c, const std::wstring& v) {
         // wcstod yields 0 for text it cannot parse. The max keeps the fuzziness at 0.0001 or
         // more, so it is never zero or negative.
         c.look_.luminous_fuzziness = std::max(0.0001, std::wcstod(v.c_str(), nullptr));
     }},
    {L"enabledstroke", [](CLabelUI& c, const std::wstring& v) { c.look_.stroke = parse_bool(v); }},
    {L"strokecolor", [](CLabelUI& c, const std::wstring& v) { c.look_.stroke_color = parse_color(v); }},
    {L"enabledshadow", [](CLabelUI& c, const std::wstring& v) { c.look_.shadow = parse_bool(v); }},
    {L"textshadowcolora", [](CLabelUI& c, const std::wstring& v) { c.look_.shadow_color_a = parse_color(v); }},
    {L"textshadowcolorb", [](CLabelUI& c, const std::wstring& v) { c.look_.shadow_color_b = parse_color(v); }},
    {L"shadowoffset", [](CLabelUI& c, const std::wstring& v) {
         // The pair is parsed as a size, then cx becomes the x offset and cy the y offset.
         const SIZE offset = parse_size(v);
         c.look_.shadow_offset = POINT{offset.cx, offset.cy};
     }},
    {L"gradientangle", [](CLabelUI& c, const std::wstring& v) { c.look_.gradient_angle = parse_int(v); }},
    {L"gradientlength", [](CLabelUI& c, const std::wstring& v) { c.look_.gradient_length = parse_int(v); }},
    {L"textcolor1", [](CLabelUI& c, const std::wstring& v) { c.look_.second_color = parse_color(v); }},
};

// apply_from_table reports an unknown name by returning false, and the name then goes to the base
// control.
void CLabelUI::apply_attribute(const std::wstring& name, const std::wstring& value) {
  if (!apply_from_table(*this, kAttributes, name, value)) CControlUI::apply_attribute(name, value);
}

// Fixed width and height skip measuring entirely. A single-line label keeps its cached size
// whatever width is offered. A multiline label is measured again when the width changes, because
// wrapping depends on it.
SIZE CLabelUI::estimate_size(SIZE available) {
  if (fixed_size_.cx > 0 && fixed_size_.cy > 0) return fixed_size_;
  if (size_dirty_ || (is_multiline() && available.cx != last_available_.cx)) {
    measured_ = measure(available);
    last_available_ = available;
    size_dirty_ = false;
  }
  return measured_;
}

// Uses a screen-compatible memory DC just for DT_CALCRECT. A multiline label fixes its width and
// measures the wrapped height. A single-line label takes its height from the font and its width
// from the text. Effect mode then scales the width by 1.03 with truncation, so 100 becomes 103.
SIZE CLabelUI::measure(SIZE available) const {
  const RECT& m = text_margins_;
  CMemoryDc dc(::CreateCompatibleDC(nullptr));
  SIZE size{};
  if (is_multiline()) {
    size.cx = fixed_size_.cx > 0 ? fixed_size_.cx : available.cx;
    if (fixed_size_.cy > 0) {
      size.cy = fixed_size_.cy;
    } else {
      // The wrap width excludes the side margins. For example, an available width of 200 with
      // margins of 4 and 4 wraps at 192. Three lines of 16 pixels then give a bottom of 48, plus
      // the top and bottom margins.
      RECT area{0, 0, size.cx - m.left - m.right, 0};
      CPaintHelper::draw_text(dc.Get(), manager_, area, text_, 0, font_,
                              (text_style_ & ~DT_SINGLELINE) | DT_WORDBREAK | DT_CALCRECT);
      size.cy = area.bottom - area.top + m.top + m.bottom;
    }
  } else {
    if (fixed_size_.cy > 0) {
      size.cy = fixed_size_.cy;
    } else {
      // The height comes from the skin font, or the shared default font without a manager, plus 8
      // and the margins. A tmHeight of 16 with margins of 2 and 2 gives 28.
      const TFontInfo* info = manager_ ? manager_->skin_font(font_) : shared_resources().default_font();
      size.cy = (info ? info->metrics.tmHeight : 0) + 8 + m.top + m.bottom;
    }
    if (fixed_size_.cx > 0) {
      size.cx = fixed_size_.cx;
    } else {
      // A 9999 by 9999 box keeps single-line text from being clipped while its width is measured.
      RECT area{0, 0, 9999, 9999};
      CPaintHelper::draw_text(dc.Get(), manager_, area, text_, 0, font_, text_style_ | DT_CALCRECT);
      size.cx = area.right - area.left + m.left + m.right;
    }
  }
  // The anti-aliasing renderer sets text a little wider.
  if (effect_mode_) size.cx = static_cast<LONG>(size.cx * 1.03);
  return size;
}

// A stored 0 means "unset". It falls back to the manager's default, or to kDefaultFontColor when
// there is no manager.
DWORD CLabelUI::effective_text_color() const {
  if (text_color_ != 0) return text_color_;
  return manager_ ? manager_->default_font_color() : kDefaultFontColor;
}

DWORD CLabelUI::effective_disabled_text_color() const {
  if (disabled_text_color_ != 0) return disabled_text_color_;
  return manager_ ? manager_->disabled_font_color() : kDefaultDisabledColor;
}

// A disabled label with no disabled background colour (0) paints its normal background through the
// base control.
void CLabelUI::paint_bk_color(HDC dc) {
  if (!is_enabled() && disabled_bk_color_ != 0) {
    CPaintHelper::fill_color(dc, rect_, disabled_bk_color_);
    return;
  }
  CControlUI::paint_bk_color(dc);
}

void CLabelUI::paint_text(HDC dc) {
  // Normal painting always allows the gradient.
  draw_label_text(dc, is_enabled() ? effective_text_color() : effective_disabled_text_color(), true);
}

// Empty text draws nothing. Plain mode passes the colour and style straight through. Effect mode
// works on a copy of look_, so the stored settings are never changed by a paint.
void CLabelUI::draw_label_text(HDC dc, DWORD color, bool with_gradient) {
  if (text_.empty()) return;
  RECT area = shrunk(rect_, text_margins_);
  if (!effect_mode_) {
    CPaintHelper::draw_text(dc, manager_, area, text_, color, font_, text_style_);
    return;
  }
  TTextLook look = look_;
  // The renderer gets an opaque colour even for colours stored with alpha 00, such as a disabled
  // colour, which set_disabled_text_color does not fix up.
  look.color = color | 0xFF000000;
  if (!with_gradient) look.second_color = kNoSecondTextColor;
  draw_antialiased_text(dc, manager_, area, text_, font_, text_style_, look);
}

}  // namespace ui
