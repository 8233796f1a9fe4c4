/*
 * Builds skin fonts from the system's default GUI font description. Both public makers go through
 * finish, which creates the GDI font, reads its metrics in a temporary memory context and records
 * the face, size and styles from the description. make_skin_font then overwrites size and bold
 * with the values it was asked for.
 */
#include "ui/FontInfo.h"

#include <algorithm>
#include <cwchar>

namespace ui {
namespace {

LOGFONTW default_gui_description() {
  LOGFONTW description{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
  // Every font made here starts from this description, with the character set forced to
  // DEFAULT_CHARSET.
  description.lfCharSet = DEFAULT_CHARSET;
  return description;
}

std::unique_ptr<TFontInfo> finish(const LOGFONTW& description) {
  CFontHandle font(::CreateFontIndirectW(&description));
  // The system refused the description, so no font info is made.
  if (!font.Valid()) return nullptr;
  auto info = std::make_unique<TFontInfo>();
  CMemoryDc dc(::CreateCompatibleDC(nullptr));
  {
    // The inner scope deselects the font before the memory context is deleted. If the context
    // could not be made, the metrics stay zero.
    CSelectScope select(dc.Get(), font.Get());
    ::GetTextMetricsW(dc.Get(), &info->metrics);
  }
  info->font = std::move(font);
  info->face = description.lfFaceName;
  // The height is reported without its sign, so -12 and 12 both give 12.
  info->size = description.lfHeight < 0 ? -description.lfHeight : description.lfHeight;
  info->bold = description.lfWeight >= FW_BOLD;
  info->underline = description.lfUnderline != 0;
  info->italic = description.lfItalic != 0;
  info->strikeout = description.lfStrikeOut != 0;
  return info;
}

}  // namespace

std::unique_ptr<TFontInfo> make_skin_font(const std::wstring& face, int size, bool bold, bool underline, bool italic,
                                          bool strikeout) {
  LOGFONTW description = default_gui_description();
  // Copying at most LF_FACESIZE-1 characters and then setting the last slot keeps the face always
  // terminated.
  std::wcsncpy(description.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  description.lfFaceName[LF_FACESIZE - 1] = L'\0';
  // A negative height asks GDI for character height rather than cell height: size 12 becomes -12.
  description.lfHeight = -size;
  // Bold adds 700 to the default weight; the system accepts at most 1000.
  if (bold) description.lfWeight = std::min<LONG>(description.lfWeight + FW_BOLD, FW_HEAVY);
  description.lfUnderline = underline ? TRUE : FALSE;
  description.lfItalic = italic ? TRUE : FALSE;
  description.lfStrikeOut = strikeout ? TRUE : FALSE;
  auto info = finish(description);
  if (info) {
    // These report what was requested, not the values finish read back from the description.
    info->size = size;
    info->bold = bold;
  }
  return info;
}

std::unique_ptr<TFontInfo> make_system_default_font() { return finish(default_gui_description()); }

}  // namespace ui
