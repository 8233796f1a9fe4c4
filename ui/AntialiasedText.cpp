/*
 * Draws one piece of skin text with GDI+ into a device context. Placeholders are replaced first, a
 * GDI+ font is built from the skin font, and the DT_ style bits become a StringFormat. The
 * optional glow, shadow and outline are then drawn in that order, and the main fill goes last so
 * it lands on top. Every layer uses the same font, format and rectangle, so they line up, and each
 * helper only reads the TTextLook it is given.
 */
#include "ui/AntialiasedText.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/FontInfo.h"
#include "ui/GdiPlus.h"
#include "ui/MultiLanguage.h"
#include "ui/ResourceTable.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// The whole 32-bit value is passed as GDI+ ARGB, so the alpha byte of a skin colour is kept as it
// is.
Gdiplus::Color gdiplus_color(DWORD argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

// Only one horizontal and one vertical alignment can win: DT_RIGHT beats DT_CENTER and DT_BOTTOM
// beats DT_VCENTER. DT_LEFT and DT_TOP are zero bits, so they fall to Near.
void set_alignment(Gdiplus::StringFormat& format, UINT style) {
  if (style & DT_RIGHT) {
    format.SetAlignment(Gdiplus::StringAlignmentFar);
  } else if (style & DT_CENTER) {
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
  } else {
    format.SetAlignment(Gdiplus::StringAlignmentNear);
  }
  if (style & DT_BOTTOM) {
    format.SetLineAlignment(Gdiplus::StringAlignmentFar);
  } else if (style & DT_VCENTER) {
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  } else {
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  }
  // SetFormatFlags replaces the format's flags, so no-wrap is the only flag ever set here.
  if (style & DT_SINGLELINE) format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  if (style & DT_END_ELLIPSIS) format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
}

// The main brush: a solid colour, or a linear gradient to the second colour.
void fill_text(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
               const Gdiplus::RectF& area, const Gdiplus::StringFormat& format, const TTextLook& look) {
  const int length = static_cast<int>(text.size());
  if (look.second_color == kNoSecondTextColor) {
    Gdiplus::SolidBrush brush(gdiplus_color(look.color));
    graphics.DrawString(text.c_str(), length, &font, area, &format, &brush);
    return;
  }
  Gdiplus::RectF span = area;
  // With a positive length only the brush rectangle narrows, not the drawing area. For a 200-wide
  // area and a length of 50, the colour run spans 50 units and the brush's wrapping decides the
  // rest.
  if (look.gradient_length > 0) span.Width = static_cast<Gdiplus::REAL>(look.gradient_length);
  Gdiplus::LinearGradientBrush brush(span, gdiplus_color(look.color), gdiplus_color(look.second_color),
                                     static_cast<Gdiplus::REAL>(look.gradient_angle));
  graphics.DrawString(text.c_str(), length, &font, area, &format, &brush);
}

// A soft glow: the text repeated around its place with a faint brush, as
// far out as the fuzziness reaches.
void draw_luminous(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                   const Gdiplus::RectF& area, const Gdiplus::StringFormat& format, const TTextLook& look) {
  // Fuzziness is rounded and at least 1. A value of 3.0 gives a 7×7 grid less its centre, which is
  // 48 extra draws; 0.4 or a negative value gives reach 1, which is 8 draws.
  const int reach = std::max(1, static_cast<int>(std::lround(look.luminous_fuzziness)));
  // Alpha is fixed at 48 and only the RGB of the text colour is used, so the glow's strength comes
  // from the overlapping copies, not from look.color's alpha.
  Gdiplus::SolidBrush glow(Gdiplus::Color(48, static_cast<BYTE>(look.color >> 16), static_cast<BYTE>(look.color >> 8),
                                          static_cast<BYTE>(look.color)));
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      // The centre copy is left to fill_text, which draws it with the real brush.
      if (dx == 0 && dy == 0) continue;
      Gdiplus::RectF moved(area.X + dx, area.Y + dy, area.Width, area.Height);
      graphics.DrawString(text.c_str(), static_cast<int>(text.size()), &font, moved, &format, &glow);
    }
  }
}

void draw_shadow(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                 const Gdiplus::RectF& area, const Gdiplus::StringFormat& format, const TTextLook& look) {
  // The shadow is the text shifted by shadow_offset. Its brush runs vertically from shadow_color_a
  // at the top of the shifted rectangle to shadow_color_b at the bottom.
  Gdiplus::RectF moved(area.X + look.shadow_offset.x, area.Y + look.shadow_offset.y, area.Width, area.Height);
  Gdiplus::LinearGradientBrush brush(moved, gdiplus_color(look.shadow_color_a), gdiplus_color(look.shadow_color_b),
                                     Gdiplus::LinearGradientModeVertical);
  graphics.DrawString(text.c_str(), static_cast<int>(text.size()), &font, moved, &format, &brush);
}

void draw_stroke(Gdiplus::Graphics& graphics, const std::wstring& text, const Gdiplus::Font& font,
                 const Gdiplus::RectF& area, const Gdiplus::StringFormat& format, const TTextLook& look) {
  Gdiplus::FontFamily family;
  // Without the font's family no path can be built, so the outline is silently skipped.
  if (font.GetFamily(&family) != Gdiplus::Ok) return;
  Gdiplus::GraphicsPath path;
  path.AddString(text.c_str(), static_cast<int>(text.size()), &family, font.GetStyle(), font.GetSize(), area, &format);
  // The 2-unit pen is centred on the glyph outline. Because the fill is drawn afterwards, it
  // covers the inner half and roughly one unit shows outside the letters.
  Gdiplus::Pen pen(gdiplus_color(look.stroke_color), 2.0f);
  pen.SetLineJoin(Gdiplus::LineJoinRound);
  graphics.DrawPath(&pen, &path);
}

// The renderer's font for a skin font: looked up by its face name, the way
// the system's font substitutions apply, at the same pixel size; the font
// handle itself only when the face is unknown to the renderer.
std::unique_ptr<Gdiplus::Font> renderer_font(HDC dc, const TFontInfo& info) {
  // Looked up by name first, so the GDI+ font gets the face, style bits and pixel size from the
  // skin font info.
  Gdiplus::FontFamily family(info.face.c_str());
  if (family.GetLastStatus() == Gdiplus::Ok) {
    int style = Gdiplus::FontStyleRegular;
    if (info.bold) style |= Gdiplus::FontStyleBold;
    if (info.italic) style |= Gdiplus::FontStyleItalic;
    if (info.underline) style |= Gdiplus::FontStyleUnderline;
    if (info.strikeout) style |= Gdiplus::FontStyleStrikeout;
    auto font =
        std::make_unique<Gdiplus::Font>(&family, static_cast<Gdiplus::REAL>(info.size), style, Gdiplus::UnitPixel);
    if (font->GetLastStatus() == Gdiplus::Ok) return font;
  }
  // This fallback builds the font from the context and the skin's GDI font handle. If that also
  // fails, the caller gets null and draws nothing.
  auto font = std::make_unique<Gdiplus::Font>(dc, info.font.Get());
  if (font->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return font;
}

}  // namespace

void draw_antialiased_text(HDC dc, CWindowManagerUI* manager, const RECT& rect, const std::wstring& text, int font,
                           UINT style, const TTextLook& look) {
  // Substitution happens before the emptiness check, so text that becomes empty after placeholders
  // are replaced is not drawn.
  const std::wstring shown = substitute_multi_language(text);
  // A zero-width, zero-height or inverted rectangle draws nothing.
  if (shown.empty() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Without a manager the shared default font is used and the font index is ignored. A missing
  // skin font draws nothing.
  const TFontInfo* info = manager ? manager->skin_font(font) : shared_resources().default_font();
  if (!info) return;

  Gdiplus::Graphics graphics(dc);
  // The hint is clamped into the TextRenderingHint range, so 9 becomes 5 and -1 becomes 0.
  graphics.SetTextRenderingHint(static_cast<Gdiplus::TextRenderingHint>(std::clamp(look.rendering_hint, 0, 5)));
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  const std::unique_ptr<Gdiplus::Font> font_object = renderer_font(dc, *info);
  if (!font_object) return;
  const Gdiplus::Font& gdiplus_font = *font_object;
  Gdiplus::StringFormat format;
  set_alignment(format, style);
  const Gdiplus::RectF area(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                            static_cast<Gdiplus::REAL>(rect.right - rect.left),
                            static_cast<Gdiplus::REAL>(rect.bottom - rect.top));

  // Decorations go first and the fill last, so the glow, shadow and outline always lie underneath
  // the main text.
  if (look.luminous) draw_luminous(graphics, shown, gdiplus_font, area, format, look);
  if (look.shadow) draw_shadow(graphics, shown, gdiplus_font, area, format, look);
  if (look.stroke) draw_stroke(graphics, shown, gdiplus_font, area, format, look);
  fill_text(graphics, shown, gdiplus_font, area, format, look);
}

}  // namespace ui
