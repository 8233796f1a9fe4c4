/*
 * Holds one window's fonts, images and default attribute lists in its own table, in front of the
 * process-wide table from shared_resources(). Every lookup tries the own table first and then the
 * shared one, so an own entry hides a shared entry with the same id or name. Each add writes to
 * just one table, picked by the shared flag, and returns what that table then holds.
 */
#include "ui/SkinLookup.h"

#include <utility>

#include "ui/ImageLoader.h"

namespace ui {

TFontInfo* CSkinLookup::add_font(int id, const std::wstring& face, int size, bool bold, bool underline, bool italic,
                                 bool strikeout, bool shared) {
  std::unique_ptr<TFontInfo> font = make_skin_font(face, size, bold, underline, italic, strikeout);
  // When the font cannot be made, nothing is stored and the caller gets null.
  if (!font) return nullptr;
  CResourceTable& table = shared ? shared_resources() : own_;
  table.add_font(id, std::move(font));
  // The pointer is read back from the table the font went into.
  return table.font(id);
}

TFontInfo* CSkinLookup::set_default_font(const std::wstring& face, int size, bool bold, bool underline, bool italic,
                                         bool strikeout, bool shared) {
  std::unique_ptr<TFontInfo> font = make_skin_font(face, size, bold, underline, italic, strikeout);
  if (!font) return nullptr;
  CResourceTable& table = shared ? shared_resources() : own_;
  table.set_default_font(std::move(font));
  return table.default_font();
}

TFontInfo* CSkinLookup::font(int id) const {
  if (TFontInfo* own = own_.font(id)) return own;
  if (TFontInfo* shared = shared_resources().font(id)) return shared;
  // An id found in neither table still yields a font: the own default, else the shared default,
  // and null only when neither table has one.
  return default_font();
}

TFontInfo* CSkinLookup::default_font() const {
  if (TFontInfo* own = own_.default_font()) return own;
  return shared_resources().default_font();
}

std::shared_ptr<TImageInfo> CSkinLookup::add_image(const std::wstring& name, const std::wstring& type, DWORD mask,
                                                   bool use_hsl, bool shared) {
  std::shared_ptr<TImageInfo> image = load_image(name, type, mask);
  if (!image) return nullptr;
  image->use_hsl = use_hsl;
  if (use_hsl) {
    // Only images with use_hsl keep original, a copy of the width×height pixel values exactly as
    // loaded.
    image->original.assign(image->bits, image->bits + static_cast<size_t>(image->width) * image->height);
  }
  (shared ? shared_resources() : own_).add_image(name, image);
  return image;
}

std::shared_ptr<TImageInfo> CSkinLookup::image(const std::wstring& name) const {
  if (auto own = own_.image(name)) return own;
  return shared_resources().image(name);
}

std::shared_ptr<TImageInfo> CSkinLookup::image_ex(const std::wstring& name, const std::wstring& type, DWORD mask,
                                                  bool use_hsl) {
  if (auto found = image(name)) return found;
  // Images are found by name alone, and one loaded here always goes into the own table.
  return add_image(name, type, mask, use_hsl, false);
}

void CSkinLookup::add_defaults(const std::wstring& element, const std::wstring& attributes, bool shared) {
  (shared ? shared_resources() : own_).add_defaults(element, attributes);
}

const std::wstring* CSkinLookup::find_defaults(const std::wstring& element) const {
  // An own list for an element replaces the shared one outright; the two are not merged.
  if (const std::wstring* own = own_.defaults(element)) return own;
  return shared_resources().defaults(element);
}

}  // namespace ui
