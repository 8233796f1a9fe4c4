/*
 * Starts and stops GDI+ for the caller. Zero marks a failed start, and stop_gdiplus ignores it.
 */
#include "ui/GdiplusSession.h"

#include "ui/GdiPlus.h"

namespace ui {

ULONG_PTR start_gdiplus() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 0;
  return token;
}

void stop_gdiplus(ULONG_PTR token) {
  if (token) Gdiplus::GdiplusShutdown(token);
}

}  // namespace ui
