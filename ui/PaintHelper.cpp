/*
 * Implements the control drawing primitives on GDI. Colour and gradient fills are rendered into
 * small 32-bit offscreen surfaces and alpha-blended, so the target keeps meaningful alpha. Pen
 * shapes draw directly with GDI pens. Images are parsed and loaded once through
 * CImageDescriptionCache, placed by place_image(), then cut into up to nine pieces by
 * draw_image_pieces(). Every image piece goes through PieceDrawer, which clips against the paint
 * area and picks blend, copy or stretch. draw_text substitutes language placeholders and picks the
 * manager's font before DrawTextW.
 */
#include "ui/PaintHelper.h"

#include <algorithm>

#include "ui/Color.h"
#include "ui/FontInfo.h"
#include "ui/GdiHandles.h"
#include "ui/ImageDescription.h"
#include "ui/ImageLoader.h"
#include "ui/MultiLanguage.h"
#include "ui/OffscreenBuffer.h"
#include "ui/ResourceTable.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// A rectangle with zero or negative width or height counts as empty.
bool empty_rect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// True when the two rectangles share any area; the overlap itself is discarded.
bool meets(const RECT& a, const RECT& b) {
  RECT overlap;
  return ::IntersectRect(&overlap, &a, &b) != FALSE;
}

// Blends using the source's per-pixel alpha (AC_SRC_ALPHA) scaled by constant_alpha, stretching
// from's size onto to's size.
void blend(HDC dc, const RECT& to, HDC source, const RECT& from, BYTE constant_alpha) {
  BLENDFUNCTION function{AC_SRC_OVER, 0, constant_alpha, AC_SRC_ALPHA};
  ::AlphaBlend(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, source, from.left, from.top,
               from.right - from.left, from.bottom - from.top, function);
}

// Draws image pieces from source into dc. paint is the area being repainted, held by reference.
// alpha says the image has its own alpha channel, and fade is the constant alpha.
struct PieceDrawer {
  HDC dc;
  HDC source;
  const RECT& paint;
  bool alpha;
  BYTE fade;

  void draw(const RECT& to, const RECT& from) const {
    // Pieces with no area, or outside the repainted area, are skipped.
    if (empty_rect(to) || empty_rect(from) || !meets(to, paint)) return;
    const int w = to.right - to.left, h = to.bottom - to.top;
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    // Any transparency, per-pixel or faded, needs AlphaBlend; opaque pieces use a plain copy when
    // sizes match and a stretch otherwise.
    if (alpha || fade < 255) {
      blend(dc, to, source, from, fade);
    } else if (w == sw && h == sh) {
      ::BitBlt(dc, to.left, to.top, w, h, source, from.left, from.top, SRCCOPY);
    } else {
      // COLORONCOLOR drops rows and columns instead of combining them; the previous mode is
      // restored afterwards.
      const int previous = ::SetStretchBltMode(dc, COLORONCOLOR);
      ::StretchBlt(dc, to.left, to.top, w, h, source, from.left, from.top, sw, sh, SRCCOPY);
      ::SetStretchBltMode(dc, previous);
    }
  }

  // The centre piece: stretched, or repeated with tiles of the source's
  // size laid from the top-left, the last tile of a row or column cut.
  void draw_centre(const RECT& to, const RECT& from, bool xtiled, bool ytiled) const {
    const int tile_w = from.right - from.left, tile_h = from.bottom - from.top;
    // Without tiling, or with an empty source, the piece is simply stretched.
    if ((!xtiled && !ytiled) || tile_w <= 0 || tile_h <= 0) {
      draw(to, from);
      return;
    }
    // An untiled axis takes the whole destination span as one step, so tiling only x gives a
    // single row of tiles, each stretched to the full height.
    const int step_x = xtiled ? tile_w : to.right - to.left;
    const int step_y = ytiled ? tile_h : to.bottom - to.top;
    if (step_x <= 0 || step_y <= 0) return;
    for (int y = to.top; y < to.bottom; y += step_y) {
      const int h = std::min<int>(step_y, to.bottom - y);
      for (int x = to.left; x < to.right; x += step_x) {
        const int w = std::min<int>(step_x, to.right - x);
        RECT piece{x, y, x + w, y + h};
        // A cut tile takes only the leading part of the source, e.g. a 100-wide dest with 30-wide
        // tiles gets pieces at 0, 30, 60 and 90, the last using the source's first 10 columns.
        RECT part{from.left, from.top, xtiled ? from.left + w : from.right, ytiled ? from.top + h : from.bottom};
        draw(piece, part);
      }
    }
  }
};

CPenHandle make_pen(int style, int width, DWORD argb) { return CPenHandle(::CreatePen(style, width, pen_color(argb))); }

// The dashed and dotted styles, which GDI draws broken only for one-pixel pens.
bool is_broken_style(int style) {
  return style == PS_DASH || style == PS_DOT || style == PS_DASHDOT || style == PS_DASHDOTDOT;
}

}  // namespace

// A 1x1 premultiplied pixel is stretched over rect by AlphaBlend, so partial alpha mixes with what
// is already underneath.
void CPaintHelper::fill_color(HDC dc, const RECT& rect, DWORD argb) {
  if (color_alpha(argb) == 0 || empty_rect(rect)) return;
  COffscreenBuffer pixel;
  if (!pixel.create(dc, 1, 1)) return;
  pixel.bits()[0] = premultiplied_pixel(argb);
  blend(dc, rect, pixel.dc(), RECT{0, 0, 1, 1}, 255);
}

void CPaintHelper::fill_gradient(HDC dc, const RECT& rect, DWORD argb1, DWORD argb2, bool vertical, int /*steps*/) {
  // Both colours' alpha is averaged into one constant alpha, e.g. 0x80 and 0xFF give (128+255)/2 =
  // 191.
  const BYTE alpha = static_cast<BYTE>((color_alpha(argb1) + color_alpha(argb2)) / 2);
  if (alpha == 0 || empty_rect(rect)) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  COffscreenBuffer surface;
  if (!surface.create(dc, width, height)) return;
  // GradientFill takes 16-bit channels, so each 8-bit value is shifted up; vertex 0 is the
  // surface's top-left and vertex 1 its bottom-right.
  TRIVERTEX vertices[2] = {
      {0, 0, static_cast<COLOR16>(color_red(argb1) << 8), static_cast<COLOR16>(color_green(argb1) << 8),
       static_cast<COLOR16>(color_blue(argb1) << 8), 0xFF00},
      {width, height, static_cast<COLOR16>(color_red(argb2) << 8), static_cast<COLOR16>(color_green(argb2) << 8),
       static_cast<COLOR16>(color_blue(argb2) << 8), 0xFF00},
  };
  // The rectangle is formed by vertex 0 and vertex 1.
  GRADIENT_RECT span{0, 1};
  ::GradientFill(surface.dc(), vertices, 2, &span, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
  // The gradient is opaque in itself; its colours' alpha is applied as a
  // whole when it is blended onto the target.
  ::GdiFlush();
  // The pixel count is computed in size_t so that width times height cannot overflow int.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Setting every alpha byte to FF makes AlphaBlend's per-pixel alpha fully opaque, so only the
  // averaged constant alpha fades the result.
  for (size_t i = 0; i < count; ++i) surface.bits()[i] |= 0xFF000000;
  blend(dc, rect, surface.dc(), RECT{0, 0, width, height}, alpha);
}

// from_to holds the two end points, (left, top) to (right, bottom), not a box.
void CPaintHelper::draw_line(HDC dc, const RECT& from_to, int width, DWORD argb, int pen_style) {
  CPenHandle pen = make_pen(pen_style, width, argb);
  CSelectScope select(dc, pen.Get());
  ::MoveToEx(dc, from_to.left, from_to.top, nullptr);
  ::LineTo(dc, from_to.right, from_to.bottom);
}

void CPaintHelper::draw_rect(HDC dc, const RECT& rect, int width, DWORD argb, int pen_style) {
  const bool cosmetic = width == 1 && is_broken_style(pen_style);
  // Solid pens become PS_INSIDEFRAME so a wide border stays inside rect; any other style is used
  // as given.
  CPenHandle pen = make_pen(cosmetic || pen_style != PS_SOLID ? pen_style : PS_INSIDEFRAME, width, argb);
  CSelectScope select_pen(dc, pen.Get());
  // The null brush leaves the interior unfilled, so only the frame is drawn.
  CSelectScope select_brush(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void CPaintHelper::draw_round_rect(HDC dc, const RECT& rect, int width, int ellipse_width, int ellipse_height,
                                   DWORD argb, int pen_style) {
  // As with draw_rect, a solid pen becomes PS_INSIDEFRAME so the border stays inside rect.
  CPenHandle pen = make_pen(pen_style == PS_SOLID ? PS_INSIDEFRAME : pen_style, width, argb);
  CSelectScope select_pen(dc, pen.Get());
  CSelectScope select_brush(dc, ::GetStockObject(NULL_BRUSH));
  ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, ellipse_width, ellipse_height);
}

bool CPaintHelper::draw_image(HDC dc, CWindowManagerUI* manager, const RECT& control, const RECT& paint,
                              CImageDescriptionCache& image) {
  // A description with nothing in it means nothing to draw, and counts as failure.
  if (image.empty()) return false;
  // Parsing and loading run only once; later calls reuse the stored result, including a failed
  // one.
  if (!image.parsed()) {
    image.parse();
    const TImageDescription& d = image.description();
    std::shared_ptr<TImageInfo> loaded;
    // With a manager, the image comes from its skin lookup, which also applies the hsl setting;
    // without one it is loaded directly, and hsl is not used.
    if (manager) {
      loaded = manager->skin_image_ex(d.name, d.res_type, d.mask, d.hsl);
    } else {
      loaded = load_image(d.name, d.res_type, d.mask);
    }
    image.set_result(std::move(loaded));
  }
  if (image.failed()) return false;
  // A null context is the load-only path: the image is ready, and success is reported.
  if (!dc) return true;

  const TImageDescription& d = image.description();
  const TImageInfo& info = *image.image();
  const TImagePlacement placed = place_image(d, info, control);
  // An image outside the control or outside the repainted area draws nothing but still reports
  // success.
  if (!meets(placed.dest, control) || !meets(placed.dest, paint)) return true;
  draw_image_pieces(dc, info, placed.dest, paint, placed.source, d.corner, d.fade, d.hole, d.xtiled, d.ytiled);
  return true;
}

TImagePlacement CPaintHelper::place_image(const TImageDescription& description, const TImageInfo& image,
                                          const RECT& control) {
  // The defaults are the whole control as destination and the whole image as source.
  TImagePlacement placed{control, RECT{0, 0, image.width, image.height}};
  const RECT& dest = description.dest;
  if (description.has_dest) {
    // Only right and bottom are clipped to the control, e.g. control (10,10,110,60) with dest
    // (5,5,200,20) gives (15,15,110,30).
    placed.dest =
        RECT{control.left + dest.left, control.top + dest.top, std::min<LONG>(control.left + dest.right, control.right),
             std::min<LONG>(control.top + dest.bottom, control.bottom)};
  }
  const RECT& source = description.source;
  if (description.has_source) {
    // The source is clamped to the image bounds, e.g. (-4,0,300,20) on a 256x32 image becomes
    // (0,0,256,20).
    placed.source = RECT{std::max<LONG>(source.left, 0), std::max<LONG>(source.top, 0),
                         std::min<LONG>(source.right, image.width), std::min<LONG>(source.bottom, image.height)};
  }
  return placed;
}

void CPaintHelper::draw_image_pieces(HDC dc, const TImageInfo& image, const RECT& dest, const RECT& paint,
                                     const RECT& source, const RECT& corner, BYTE fade, bool hole, bool xtiled,
                                     bool ytiled) {
  // The image bitmap is selected into one temporary memory context that serves as the source for
  // every piece.
  CMemoryDc memory(::CreateCompatibleDC(dc));
  CSelectScope select(memory.Get(), image.bitmap.Get());
  const PieceDrawer drawer{dc, memory.Get(), paint, image.alpha, fade};
  const LONG l = corner.left, t = corner.top, r = corner.right, b = corner.bottom;
  // An all-zero corner means no nine-patch, so the whole source goes through draw_centre.
  if (l == 0 && t == 0 && r == 0 && b == 0) {
    drawer.draw_centre(dest, source, xtiled, ytiled);
    return;
  }
  // With hole set, the centre is left undrawn and only the border pieces appear. Otherwise the
  // centre is inset by the corner in both dest and source and may tile. For example, corner
  // (4,4,4,4) with a 20x20 source in a 100x40 dest leaves the corners at 4x4 and stretches the
  // source's 12x12 centre to 92x32.
  if (!hole) {
    drawer.draw_centre(RECT{dest.left + l, dest.top + t, dest.right - r, dest.bottom - b},
                       RECT{source.left + l, source.top + t, source.right - r, source.bottom - b}, xtiled, ytiled);
  }
  // Corners keep their size; edges stretch along their length.
  drawer.draw(RECT{dest.left, dest.top, dest.left + l, dest.top + t},
              RECT{source.left, source.top, source.left + l, source.top + t});
  drawer.draw(RECT{dest.right - r, dest.top, dest.right, dest.top + t},
              RECT{source.right - r, source.top, source.right, source.top + t});
  drawer.draw(RECT{dest.left, dest.bottom - b, dest.left + l, dest.bottom},
              RECT{source.left, source.bottom - b, source.left + l, source.bottom});
  drawer.draw(RECT{dest.right - r, dest.bottom - b, dest.right, dest.bottom},
              RECT{source.right - r, source.bottom - b, source.right, source.bottom});
  // The top and bottom edges keep heights t and b and stretch across the width between the
  // corners.
  drawer.draw(RECT{dest.left + l, dest.top, dest.right - r, dest.top + t},
              RECT{source.left + l, source.top, source.right - r, source.top + t});
  drawer.draw(RECT{dest.left + l, dest.bottom - b, dest.right - r, dest.bottom},
              RECT{source.left + l, source.bottom - b, source.right - r, source.bottom});
  // The left and right edges keep widths l and r and stretch down the height between the corners.
  drawer.draw(RECT{dest.left, dest.top + t, dest.left + l, dest.bottom - b},
              RECT{source.left, source.top + t, source.left + l, source.bottom - b});
  drawer.draw(RECT{dest.right - r, dest.top + t, dest.right, dest.bottom - b},
              RECT{source.right - r, source.top + t, source.right, source.bottom - b});
}

void CPaintHelper::draw_text(HDC dc, CWindowManagerUI* manager, RECT& rect, const std::wstring& text, DWORD argb,
                             int font, UINT style) {
  // Placeholders are replaced before drawing, so DT_CALCRECT measures the substituted text.
  const std::wstring shown = substitute_multi_language(text);
  // Without a manager, the font index is ignored and the shared default font is used.
  const TFontInfo* info = manager ? manager->skin_font(font) : shared_resources().default_font();
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, pen_color(argb));
  CSelectScope select(dc, info ? info->font.Get() : nullptr);
  ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &rect, style | DT_NOPREFIX);
}

}  // namespace ui
