#pragma once
// A page on a host of the test's own instead of the main window: main.xml
// in a plain test window gives the page its real controls, and the host
// notes what the page asks of its window (message boxes, with the answer
// the test sets, pages, closing, requests for other pages) where the real
// window would open modal boxes or start other pages' work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Page.h"
#include "app/PageHost.h"
#include "tests/common/ShortDelays.h"
#include "tests/ui/SkinTestFiles.h"
#include "tests/ui/TestSkinWindow.h"
#include "ui/TabLayoutUI.h"

class CTestPageHost : public IPageHost {
 public:
  explicit CTestPageHost(TestSkinWindow& window) : window_(window) {}

  HWND host_window() const override { return window_.hwnd(); }
  CWindowMultiThreadManager& threads() override { return threads_; }
  int message_box(const std::wstring& text, int, const std::wstring&, const std::wstring&) override {
    boxes.push_back(text);
    return boxAnswer;
  }
  // The tab really changes, so the page's controls are shown as in the
  // program.
  void select_page(int index) override {
    pages.push_back(index);
    ui::CControlUI* tab = window_.manager.find_control(L"maintab");
    if (tab) static_cast<ui::CTabLayoutUI*>(tab->interface_of(L"TabLayout"))->select_item(index);
  }
  void close_program() override { ++closes; }
  ui::CControlUI* focused_control() const override { return window_.manager.focused_control(); }
  void show_saved_account(const std::wstring& account) override { savedAccounts.push_back(account); }
  void set_loading_tip(const std::wstring& text) override { loadingTips.push_back(text); }
  void enable_start_button(bool enabled) override { startButtonStates.push_back(enabled); }

  void forget_requests() {
    boxes.clear();
    pages.clear();
    closes = 0;
    savedAccounts.clear();
    loadingTips.clear();
    startButtonStates.clear();
  }

  std::vector<std::wstring> boxes;
  int boxAnswer = 1;
  std::vector<int> pages;
  int closes = 0;
  std::vector<std::wstring> savedAccounts;
  std::vector<std::wstring> loadingTips;
  std::vector<bool> startButtonStates;

 private:
  TestSkinWindow& window_;
  CWindowMultiThreadManager threads_;
};

// A thread maker that never makes one: every worker start on a manager
// given it fails, as when the system has no thread to give.
inline HANDLE MakeNoThread(ThreadEntryFunction, void*, unsigned*) { return nullptr; }

// The skin window's notifications go to the page, as the window routes them.
class CPageListener : public ui::INotifyListener {
 public:
  explicit CPageListener(CPage& page) : page_(page) {}
  void notify(ui::TNotify& msg) override { page_.notify(msg); }

 private:
  CPage& page_;
};

template <class Page>
class PageHostFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterPackedSkinArchive(archive_)) << "build/skin.zip is missing";
    ASSERT_TRUE(window_.open(L"main.xml", 390, 480));
    page_.bind_controls(window_.manager);
    window_.manager.add_listener(&listener_);
  }
  void TearDown() override {
    StopWorkers();
    window_.manager.remove_listener(&listener_);
    ui::reset_skin_sources();
  }

  // Workers a step started end at once; their reports find no main window.
  void StopWorkers() { host_.threads().TerminateAll(); }

  ui::CControlUI* control(const wchar_t* name) { return window_.manager.find_control(name); }

  // The program's fixed waits run short.
  CShortDelays delays_;
  Bytes archive_;
  TestSkinWindow window_;
  CTestPageHost host_{window_};
  Page page_{host_};
  CPageListener listener_{page_};
};
