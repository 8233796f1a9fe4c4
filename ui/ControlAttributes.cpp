// The attribute table of CControlUI: how the skin's attributes set a
// control's fields.
#include <cwchar>

#include "ui/AttributeTable.h"
#include "ui/AttributeValues.h"
#include "ui/ControlUI.h"

namespace ui {
namespace {

// "float" is a boolean or four fractions separated by commas.
bool parse_float_fractions(const std::wstring& value, TPercentInfo& percent) {
  // A value without a comma is not a fraction list; the caller then reads it as a boolean.
  if (value.find(L',') == std::wstring::npos) return false;
  double v[4] = {0, 0, 0, 0};
  const wchar_t* cursor = value.c_str();
  // Reads up to four numbers and stops at the first piece that wcstod cannot read. Fractions that
  // were not read stay 0: "0.5,0,0.5" gives {0.5,0,0.5,0}.
  for (int i = 0; i < 4; ++i) {
    wchar_t* end = nullptr;
    v[i] = std::wcstod(cursor, &end);
    if (end == cursor) break;
    cursor = end;
    if (*cursor == L',') ++cursor;
  }
  // The result is true whenever the value held a comma, even if fewer than four numbers were read.
  percent = TPercentInfo{v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace

// Each entry pairs an attribute name with the setter that apply_attribute reaches through
// apply_from_table.
const AttributeSetter<CControlUI> CControlUI::kAttributes[] = {
    {L"pos", [](CControlUI& c, const std::wstring& v) {
         // "pos" gives the fixed position and size: "10,20,110,60" sets xy to (10,20), width 100
         // and height 40. If right is less than left, the width is negative and set_fixed_width
         // ignores it.
         const RECT r = parse_rect(v);
         c.set_fixed_xy(SIZE{r.left, r.top});
         c.set_fixed_width(r.right - r.left);
         c.set_fixed_height(r.bottom - r.top);
     }},
    {L"padding", [](CControlUI& c, const std::wstring& v) { c.set_margins(parse_rect(v)); }},
    {L"bkcolor", [](CControlUI& c, const std::wstring& v) { c.set_bk_color(parse_color(v)); }},
    {L"bkcolor1", [](CControlUI& c, const std::wstring& v) { c.set_bk_color(parse_color(v)); }},
    {L"bkcolor2", [](CControlUI& c, const std::wstring& v) { c.set_bk_color2(parse_color(v)); }},
    {L"bkcolor3", [](CControlUI& c, const std::wstring& v) { c.set_bk_color3(parse_color(v)); }},
    {L"bordercolor", [](CControlUI& c, const std::wstring& v) { c.set_border_color(parse_color(v)); }},
    {L"focusbordercolor", [](CControlUI& c, const std::wstring& v) { c.set_focus_border_color(parse_color(v)); }},
    {L"colorhsl", [](CControlUI& c, const std::wstring& v) { c.color_hsl_ = parse_bool(v); }},
    {L"bordersize", [](CControlUI& c, const std::wstring& v) {
         int n[4];
         // A single value sets the same border width on all four sides: "2" gives {2,2,2,2}. Four
         // values set left, top, right and bottom in that order.
         if (parse_int_list(v, n, 4) <= 1) {
             c.set_border_size(RECT{n[0], n[0], n[0], n[0]});
         } else {
             c.set_border_size(RECT{n[0], n[1], n[2], n[3]});
         }
     }},
    {L"borderstyle", [](CControlUI& c, const std::wstring& v) { c.set_border_style(parse_int(v)); }},
    {L"borderround", [](CControlUI& c, const std::wstring& v) { c.set_border_round(parse_size(v)); }},
    {L"bkimage", [](CControlUI& c, const std::wstring& v) { c.set_bk_image(v); }},
    {L"foreimage", [](CControlUI& c, const std::wstring& v) { c.set_fore_image(v); }},
    {L"width", [](CControlUI& c, const std::wstring& v) { c.set_fixed_width(parse_int(v)); }},
    {L"height", [](CControlUI& c, const std::wstring& v) { c.set_fixed_height(parse_int(v)); }},
    {L"minwidth", [](CControlUI& c, const std::wstring& v) { c.set_min_width(parse_int(v)); }},
    {L"minheight", [](CControlUI& c, const std::wstring& v) { c.set_min_height(parse_int(v)); }},
    {L"maxwidth", [](CControlUI& c, const std::wstring& v) { c.set_max_width(parse_int(v)); }},
    {L"maxheight", [](CControlUI& c, const std::wstring& v) { c.set_max_height(parse_int(v)); }},
    {L"name", [](CControlUI& c, const std::wstring& v) { c.set_name(v); }},
    {L"text", [](CControlUI& c, const std::wstring& v) { c.set_text(v); }},
    {L"tooltip", [](CControlUI& c, const std::wstring& v) { c.set_tooltip(v); }},
    {L"userdata", [](CControlUI& c, const std::wstring& v) { c.set_user_data(v); }},
    {L"tag", [](CControlUI& c, const std::wstring& v) { c.set_tag(static_cast<UINT_PTR>(parse_int(v))); }},
    {L"enabled", [](CControlUI& c, const std::wstring& v) { c.set_enabled(parse_bool(v)); }},
    {L"mouse", [](CControlUI& c, const std::wstring& v) { c.set_mouse_enabled(parse_bool(v)); }},
    {L"keyboard", [](CControlUI& c, const std::wstring& v) { c.set_keyboard_enabled(parse_bool(v)); }},
    {L"visible", [](CControlUI& c, const std::wstring& v) { c.set_visible(parse_bool(v)); }},
    {L"float", [](CControlUI& c, const std::wstring& v) {
         TPercentInfo percent;
         // A fraction list stores the fractions and turns floating on. Otherwise the value is read
         // as a boolean, and earlier fractions are kept.
         if (parse_float_fractions(v, percent)) {
             c.set_float_percent(percent);
             c.set_float(true);
         } else {
             c.set_float(parse_bool(v));
         }
     }},
    {L"shortcut", [](CControlUI& c, const std::wstring& v) { c.set_shortcut(v.empty() ? 0 : v[0]); }},
    {L"menu", [](CControlUI& c, const std::wstring& v) { c.set_context_menu_used(parse_bool(v)); }},
    {L"virtualwnd", [](CControlUI& c, const std::wstring& v) { c.virtual_window_ = v; }},
};

// A name no table knows is kept as a custom attribute for the program.
void CControlUI::apply_attribute(const std::wstring& name, const std::wstring& value) {
  // Only a name that the table does not handle reaches the custom attributes, which attribute()
  // reads back. A pair with an empty name or an empty value is dropped.
  if (apply_from_table(*this, kAttributes, name, value)) return;
  if (!name.empty() && !value.empty()) custom_attributes_.emplace(name, value);
}

}  // namespace ui
