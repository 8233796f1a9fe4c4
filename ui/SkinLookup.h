#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/FontInfo.h"
#include "ui/ImageInfo.h"
#include "ui/ResourceTable.h"

namespace ui {

// The fonts, images and default attribute lists one window sees: its own
// table first, then the process-wide one. Adding goes to either, as the
// skin's "shared" says.
class CSkinLookup {
 public:
  TFontInfo* add_font(int id, const std::wstring& face, int size, bool bold, bool underline, bool italic,
                      bool strikeout, bool shared);
  TFontInfo* set_default_font(const std::wstring& face, int size, bool bold, bool underline, bool italic,
                              bool strikeout, bool shared);
  TFontInfo* font(int id) const;  // the default font when the id is unknown
  TFontInfo* default_font() const;

  std::shared_ptr<TImageInfo> add_image(const std::wstring& name, const std::wstring& type, DWORD mask, bool use_hsl,
                                        bool shared);
  std::shared_ptr<TImageInfo> image(const std::wstring& name) const;
  // Loads and adds the image to the own table when neither has it.
  std::shared_ptr<TImageInfo> image_ex(const std::wstring& name, const std::wstring& type, DWORD mask, bool use_hsl);

  void add_defaults(const std::wstring& element, const std::wstring& attributes, bool shared);
  const std::wstring* find_defaults(const std::wstring& element) const;

  // Forgets the own table; the process-wide one stays.
  void clear() { own_.clear(); }

 private:
  CResourceTable own_;
};

}  // namespace ui
