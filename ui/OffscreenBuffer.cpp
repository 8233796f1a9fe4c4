/*
 * Creates a 32-bit top-down DIB section, selects it into a fresh memory context and exposes its
 * pixels. create() always starts with reset(), and reset() selects the context's original bitmap
 * back before releasing both.
 */
#include "ui/OffscreenBuffer.h"

namespace ui {

bool COffscreenBuffer::create(HDC compatible, int width, int height) {
  reset();
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes rows run top-down, so row 0 of bits_ is the top of the image.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  CBitmapHandle bitmap(::CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  CMemoryDc dc(::CreateCompatibleDC(compatible));
  // On failure the buffer stays reset and the locals release whatever was created.
  if (!bitmap.Valid() || !bits || !dc.Valid()) return false;
  // The bitmap this displaces is kept so reset() can select it back before the section is freed.
  previous_ = ::SelectObject(dc.Get(), bitmap.Get());
  dc_ = std::move(dc);
  bitmap_ = std::move(bitmap);
  bits_ = static_cast<DWORD*>(bits);
  width_ = width;
  height_ = height;
  return true;
}

void COffscreenBuffer::reset() {
  if (dc_.Valid() && previous_) ::SelectObject(dc_.Get(), previous_);
  previous_ = nullptr;
  dc_.Reset();
  bitmap_.Reset();
  bits_ = nullptr;
  width_ = height_ = 0;
}

DWORD COffscreenBuffer::pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  ::GdiFlush();
  // Batched drawing is flushed first so the read sees it; the index is row times width plus
  // column, e.g. (3,2) in a 10-wide buffer reads element 23.
  return bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

}  // namespace ui
