/*
 * Stores fonts by integer id, images by exact name, and default attribute lists by lower-cased
 * element name. The table also provides a lazily built process-wide instance. Fonts are owned
 * outright and images are shared. Adding a null font or image is ignored.
 */
#include "ui/ResourceTable.h"

#include <cwctype>

namespace ui {
namespace {

// Lower-cases each character with towlower, whose result depends on the C locale.
std::wstring lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

}  // namespace

void CResourceTable::add_font(int id, std::unique_ptr<TFontInfo> font) {
  // A null font is ignored, so a font already under that id is kept.
  if (font) fonts_[id] = std::move(font);
}

TFontInfo* CResourceTable::font(int id) const {
  auto found = fonts_.find(id);
  return found == fonts_.end() ? nullptr : found->second.get();
}

void CResourceTable::set_default_font(std::unique_ptr<TFontInfo> font) {
  if (font) default_font_ = std::move(font);
}

void CResourceTable::add_image(const std::wstring& name, std::shared_ptr<TImageInfo> image) {
  // Image names match exactly, case included; a null image leaves any existing entry in place.
  if (image) images_[name] = std::move(image);
}

std::shared_ptr<TImageInfo> CResourceTable::image(const std::wstring& name) const {
  auto found = images_.find(name);
  return found == images_.end() ? nullptr : found->second;
}

void CResourceTable::add_defaults(const std::wstring& element, const std::wstring& attributes) {
  // Keys are lower-cased on both add and lookup, so "Button" and "button" share one entry; adding
  // again replaces its list.
  defaults_[lower(element)] = attributes;
}

const std::wstring* CResourceTable::defaults(const std::wstring& element) const {
  auto found = defaults_.find(lower(element));
  // The pointer refers into the map, so a later add_defaults for that element changes what it
  // shows, and clear() leaves it dangling.
  return found == defaults_.end() ? nullptr : &found->second;
}

void CResourceTable::clear() {
  fonts_.clear();
  default_font_.reset();
  images_.clear();
  defaults_.clear();
}

CResourceTable& shared_resources() {
  // Built on the first call with the system default font; clear() on this table drops that font
  // too.
  static CResourceTable table = [] {
    CResourceTable shared;
    shared.set_default_font(make_system_default_font());
    return shared;
  }();
  return table;
}

}  // namespace ui
