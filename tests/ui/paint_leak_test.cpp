// A leak check with benchmark figures for main.xml: the time to parse and
// build the tree, to lay out and to paint each page, and the memory (and,
// where the system reports them, the GDI objects) the process holds after
// 1,000 repaints and 1,000 page switches. Only the absence of growth is
// asserted; the times are printed for bench/ui_paint_bench.sh.
#include <gtest/gtest.h>

#include <cstdio>

#include "SkinTestFiles.h"
#include "TestWindow.h"
#include "ui/SkinResources.h"
#include "ui/TabLayoutUI.h"

using namespace ui;

namespace {

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

// Committed private memory of the process: heap blocks, DIB sections and
// everything else a leak would keep.
size_t CommittedBytes() {
  size_t total = 0;
  MEMORY_BASIC_INFORMATION info;
  for (const char* address = nullptr; VirtualQuery(address, &info, sizeof(info)) == sizeof(info);
       address = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    if (static_cast<const char*>(info.BaseAddress) + info.RegionSize < address) break;
  }
  return total;
}

DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

TEST(PaintLeakTest, MainWindowRepaintsAndPageSwitchesHoldNothingMore) {
  const Bytes archive = PackedSkinArchive();
  ASSERT_FALSE(archive.empty());
  reset_skin_sources();
  set_skin_archive(archive.data(), archive.size());

  TestWindow window(L"main.xml");
  ASSERT_TRUE(window.open(390, 480));
  window.pump();
  CTabLayoutUI* tab = static_cast<CTabLayoutUI*>(window.manager.find_control(L"maintab")->interface_of(L"TabLayout"));
  ASSERT_NE(tab, nullptr);

  LARGE_INTEGER start = Now();
  {
    CWindowManagerUI scratch;
    CSkinBuilder builder;
    ControlTree tree(builder.build(L"main.xml", &window.stand_ins, &scratch));
    ASSERT_TRUE(tree);
  }
  std::printf("parse and build main.xml: %.2f ms\n", Milliseconds(start, Now()));

  const RECT client{0, 0, 390, 480};
  for (int page = 0; page < 3; ++page) {
    tab->select_item(page);
    window.pump();
    start = Now();
    window.manager.root()->set_pos(client, false);
    const double layout = Milliseconds(start, Now());
    InvalidateRect(window.hwnd(), nullptr, FALSE);
    start = Now();
    UpdateWindow(window.hwnd());
    std::printf("page %d: full layout %.3f ms, full paint %.3f ms\n", page, layout, Milliseconds(start, Now()));
  }

  auto repaint = [&] {
    InvalidateRect(window.hwnd(), nullptr, FALSE);
    UpdateWindow(window.hwnd());
  };
  auto switch_page = [&](int i) {
    tab->select_item(i % 3);
    window.pump();
    window.notes.clear();  // the test window's own record would grow
  };
  for (int i = 0; i < 50; ++i) {
    repaint();
    switch_page(i);
  }
  const size_t memory_before = CommittedBytes();
  const DWORD gdi_before = GdiObjects();
  start = Now();
  for (int i = 0; i < 1000; ++i) repaint();
  const double repaints = Milliseconds(start, Now());
  for (int i = 0; i < 1000; ++i) switch_page(i);
  const size_t memory_after = CommittedBytes();
  const DWORD gdi_after = GdiObjects();
  std::printf("1000 full repaints: %.1f ms (%.3f ms each)\n", repaints, repaints / 1000);
  std::printf("committed memory: %zu KiB before, %zu KiB after\n", memory_before / 1024, memory_after / 1024);
  std::printf("GDI objects: %lu before, %lu after (0: not reported by this system)\n", gdi_before, gdi_after);

  EXPECT_EQ(gdi_after, gdi_before);
  // Measured flat here. 100 leaked bytes per round (a region, a brush)
  // would pass this bound within the 2,000 rounds; a leaked buffer, at
  // once.
  EXPECT_LT(memory_after, memory_before + 128 * 1024);
  reset_skin_sources();
}

}  // namespace
