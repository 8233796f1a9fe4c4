// The attributes of a skin's "Window" element and what they set on the
// window manager.
#include <cwchar>

#include "ui/AttributeTable.h"
#include "ui/AttributeValues.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// Clamps the parsed integer into the byte range so that out-of-range skin values do not wrap in
// the cast. For example, "300" gives 255 and "-5" gives 0.
BYTE byte_value(const std::wstring& value) {
  const int number = parse_int(value);
  return static_cast<BYTE>(number < 0 ? 0 : (number > 255 ? 255 : number));
}

}  // namespace

// Names the skins may write in any case.
const AttributeSetter<CWindowManagerUI> CWindowManagerUI::kWindowAttributes[] = {
    {L"size",
     [](CWindowManagerUI& m, const std::wstring& v) {
       // set_initial_size stores the size, and it resizes a bound window at once only while no
       // control tree is attached.
       const SIZE size = parse_size(v);
       m.set_initial_size(size.cx, size.cy);
     }},
    {L"caption", [](CWindowManagerUI& m, const std::wstring& v) { m.set_caption_rect(parse_rect(v)); }},
    {L"roundcorner", [](CWindowManagerUI& m, const std::wstring& v) { m.set_round_corner(parse_size(v)); }},
    {L"sizebox", [](CWindowManagerUI& m, const std::wstring& v) { m.set_size_box(parse_rect(v)); }},
    {L"mininfo",
     [](CWindowManagerUI& m, const std::wstring& v) {
       const SIZE size = parse_size(v);
       m.set_min_info(size.cx, size.cy);
     }},
    {L"maxinfo",
     [](CWindowManagerUI& m, const std::wstring& v) {
       const SIZE size = parse_size(v);
       m.set_max_info(size.cx, size.cy);
     }},
    {L"showdirty", [](CWindowManagerUI& m, const std::wstring& v) { m.set_show_dirty(parse_bool(v)); }},
    {L"opacity", [](CWindowManagerUI& m, const std::wstring& v) { m.presenter_.set_window_opacity(byte_value(v)); }},
    {L"nolayeredpadding", [](CWindowManagerUI& m, const std::wstring& v) { m.set_layered_inset(parse_rect(v)); }},
    {L"shadowsize", [](CWindowManagerUI& m, const std::wstring& v) { m.set_shadow_size(parse_int(v)); }},
    {L"shadowcolor", [](CWindowManagerUI& m, const std::wstring& v) { m.presenter_.set_shadow_color(parse_color(v)); }},
    {L"shadowfocusscales",
     [](CWindowManagerUI& m, const std::wstring& v) {
       // wcstod reads as much of the value as forms a number. A value with no number at all sets a
       // scale of 0.0.
       m.presenter_.set_shadow_scale(std::wcstod(v.c_str(), nullptr));
     }},
    {L"disabledfontcolor", [](CWindowManagerUI& m, const std::wstring& v) { m.disabled_font_color_ = parse_color(v); }},
    {L"defaultfontcolor", [](CWindowManagerUI& m, const std::wstring& v) { m.default_font_color_ = parse_color(v); }},
    {L"linkfontcolor", [](CWindowManagerUI& m, const std::wstring& v) { m.link_font_color_ = parse_color(v); }},
    {L"linkhoverfontcolor",
     [](CWindowManagerUI& m, const std::wstring& v) { m.link_hover_font_color_ = parse_color(v); }},
    {L"selectedcolor", [](CWindowManagerUI& m, const std::wstring& v) { m.selected_bk_color_ = parse_color(v); }},
};

// Names the skins write exactly so.
const AttributeSetter<CWindowManagerUI> CWindowManagerUI::kExactWindowAttributes[] = {
    {L"noactivate", [](CWindowManagerUI& m, const std::wstring& v) { m.set_no_activate(parse_bool(v)); }},
    {L"layeredopacity", [](CWindowManagerUI& m, const std::wstring& v) { m.set_layered_opacity(byte_value(v)); }},
    {L"layeredimage", [](CWindowManagerUI& m, const std::wstring& v) { m.set_layered_image(v); }},
};

// The first table matches names in any case. The second uses apply_from_table's default
// comparison. An unmatched name is stored for window_attribute() and still returns false, so the
// caller can tell it was not applied.
bool CWindowManagerUI::apply_window_attribute(const std::wstring& name, const std::wstring& value) {
  if (apply_from_table(*this, kWindowAttributes, name, value, NameCase::kAny) ||
      apply_from_table(*this, kExactWindowAttributes, name, value)) {
    return true;
  }
  // The map assigns, so a later value under the same name replaces an earlier one.
  keep_window_attribute(name, value);
  return false;
}

}  // namespace ui
