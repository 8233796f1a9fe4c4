/*
 * Parses image description text and caches the result per control. parse_image_description treats
 * the whole text as a plain name, or reads key='value' pairs and hands each one to apply_key.
 * CImageDescriptionCache keeps the text, parses it when parse() is called, and holds the image or
 * failure given to set_result until the text changes.
 */
#include "ui/ImageDescription.h"

#include "ui/AttributeValues.h"
#include "ui/ImageLoader.h"

namespace ui {
namespace {

// Unknown keys are ignored, and a later key overwrites an earlier one: "file" followed by "color"
// leaves the colour as the name, with the colour pseudo type.
void apply_key(TImageDescription& d, const std::wstring& key, const std::wstring& value) {
  if (key == L"file" || key == L"res") {
    d.name = value;
  } else if (key == L"restype") {
    d.res_type = value;
  } else if (key == L"color") {
    d.name = value;
    d.res_type = kColorImageType;
  } else if (key == L"dest") {
    d.dest = parse_rect(value);
    d.has_dest = true;
  } else if (key == L"source") {
    d.source = parse_rect(value);
    d.has_source = true;
  } else if (key == L"corner" || key == L"scale9") {
    d.corner = parse_rect(value);
  } else if (key == L"mask") {
    d.mask = parse_color(value);
  } else if (key == L"fade") {
    d.fade = static_cast<BYTE>(parse_int(value));
  } else if (key == L"hole") {
    d.hole = parse_bool(value);
  } else if (key == L"xtiled") {
    d.xtiled = parse_bool(value);
  } else if (key == L"ytiled") {
    d.ytiled = parse_bool(value);
  } else if (key == L"hsl") {
    d.hsl = parse_bool(value);
  }
}

}  // namespace

TImageDescription parse_image_description(const std::wstring& text) {
  TImageDescription d;
  // Text without "='" counts entirely as a plain name, spaces included.
  if (text.find(L"='") == std::wstring::npos) {
    d.name = text;
    return d;
  }
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] <= L' ') ++pos;
    if (pos == text.size()) break;
    // The key runs untrimmed from pos up to the first '='. For dest='0,0,18,18' the key is "dest",
    // the value is "0,0,18,18", and pos moves past the closing quote.
    const size_t equals = text.find(L'=', pos);
    if (equals == std::wstring::npos || equals + 1 >= text.size() || text[equals + 1] != L'\'') break;
    const size_t close = text.find(L'\'', equals + 2);
    if (close == std::wstring::npos) break;
    const std::wstring value = text.substr(equals + 2, close - equals - 2);
    // An empty value such as file='' leaves the field at its default.
    if (!value.empty()) apply_key(d, text.substr(pos, equals - pos), value);
    pos = close + 1;
    if (pos == text.size()) break;
    if (text[pos] != L' ') break;  // pairs are separated by exactly one space
    ++pos;
  }
  return d;
}

void CImageDescriptionCache::set_text(const std::wstring& text) {
  if (text == text_) return;
  text_ = text;
  parsed_ = false;
  failed_ = false;
  description_ = TImageDescription{};
  // Clearing parsed_ means the new text is parsed on next use, and the old image is released.
  image_.reset();
}

void CImageDescriptionCache::parse() {
  description_ = parse_image_description(text_);
  parsed_ = true;
}

void CImageDescriptionCache::set_result(std::shared_ptr<TImageInfo> image) {
  image_ = std::move(image);
  // A null image is recorded as a failure.
  failed_ = !image_;
}

}  // namespace ui
