// The account menu over a real main-window stand-in: where it opens, the
// account it shows, what each entry hands to the main window's queue, the
// ways it closes without an action, and the popup menu of message 2034.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/MainWnd.h"
#include "app/MenuWnd.h"
#include "support/Registry.h"
#include "tests/app/ModalTimeLimit.h"
#include "tests/app/OwnerWindow.h"
#include "tests/common/WaitUntil.h"
#include "tests/ui/SkinTestFiles.h"
#include "ui/SkinResources.h"
#include "workers/SignInWorkers.h"

namespace {

using Method = IMainWndCalls::Method;

// Each test gets the packed skin and an open owner window, and runs with a fixed account in the
// registry. The account saved there before the test is put back afterwards. The menu's calls land
// in the queue of main_.
class MenuWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterPackedSkinArchive(archive_)) << "build/skin.zip is missing";
    ASSERT_TRUE(owner_.open());
    // If no account is stored, the read fails and savedAccount_ stays empty, so TearDown deletes
    // the value again instead of writing one.
    RegistryRead(HKEY_CURRENT_USER, kSettingsKey, kAccountValue, REG_SZ, savedAccount_);
    set_account(L"13800138000");
  }
  void TearDown() override {
    set_account(savedAccount_);
    ui::reset_skin_sources();
  }

  // An empty account removes the value rather than storing an empty string. Otherwise the size is
  // given in bytes without a terminator, so "13800138000" writes 22 bytes.
  static void set_account(const std::wstring& account) {
    if (account.empty()) {
      RegistryDelete(HKEY_CURRENT_USER, kSettingsKey, kAccountValue);
    } else {
      RegistryWrite(HKEY_CURRENT_USER, kSettingsKey, kAccountValue, REG_SZ, account.data(),
                    static_cast<DWORD>(account.size() * sizeof(wchar_t)));
    }
  }

  // Runs fn inside the open menu's loop once it has been placed and laid
  // out; fn must close the menu or make it close.
  void while_open(CMenuWnd& menu, std::function<void()> fn) {
    owner_.call_while_open([this, &menu, fn] {
      RECT main{};
      ::GetWindowRect(owner_.hwnd(), &main);
      // Checks run only after the menu sits at the owner's offset, its account button has a
      // laid-out rectangle and its offscreen frame exists. Earlier, positions and pixels would
      // still be unset.
      const bool placed = TestSkinWindow::pump_until([&] {
        RECT r{};
        ::GetWindowRect(menu.hwnd(), &r);
        ui::CControlUI* account = menu.manager().find_control(L"account_btn");
        return r.left == main.left + kMenuOffsetX && r.top == main.top + kMenuOffsetY && account &&
               account->rect().right > 0 && menu.manager().offscreen().ok();
      });
      // fn still runs when the wait times out, because only fn closes the menu. Skipping it would
      // leave the test stuck in the menu's loop.
      EXPECT_TRUE(placed) << "the menu was not placed and painted within the limit";
      fn();
    });
  }

  // The calls the menu left in the main window's queue, oldest first.
  std::vector<Method> queued_calls() {
    // take_call is repeated until it reports nothing left, so the queue is empty afterwards and
    // one case's calls do not carry into the next.
    std::vector<Method> calls;
    IMainWndCalls::QueuedCall call;
    while (main_.take_call(call)) calls.push_back(call.method);
    return calls;
  }

  Bytes archive_;
  OwnerWindow owner_;
  ModalTimeLimit modal_limit_;
  CMainWnd main_;  // its queue receives the menu's calls
  std::wstring savedAccount_;
};

TEST_F(MenuWndTest, OpensBelowTheHeadPictureAndShowsTheSavedAccount) {
  // Two owner places show that the menu's place follows the owner window rather than a fixed
  // screen point.
  const POINT owner_places[] = {{200, 150}, {31, 77}};
  for (const POINT& place : owner_places) {
    SCOPED_TRACE(place.x);
    ::SetWindowPos(owner_.hwnd(), nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CMenuWnd menu(owner_.hwnd());
    ASSERT_TRUE(menu.create_menu());
    while_open(menu, [&] {
      RECT r{};
      ::GetWindowRect(menu.hwnd(), &r);
      EXPECT_EQ(r.left, place.x + 263);
      EXPECT_EQ(r.top, place.y + 50);
      EXPECT_EQ(r.right - r.left, 110);
      EXPECT_EQ(r.bottom - r.top, 185);
      EXPECT_NE(::GetWindowLongW(menu.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
      EXPECT_EQ(::GetWindowLongW(menu.hwnd(), GWL_STYLE) & WS_CAPTION, 0);
      ui::CControlUI* account = menu.manager().find_control(L"account_btn");
      EXPECT_EQ(account->text(), L"13800138000");
      EXPECT_EQ(account->tooltip(), L"13800138000");
      // The rounded panel's corner is cut out, its middle is opaque.
      const ui::COffscreenBuffer& frame = menu.manager().offscreen();
      // The top byte of a pixel is its alpha: 0 at the cut corner, near 255 inside the panel.
      EXPECT_EQ(frame.pixel(0, 0) >> 24, 0u);
      EXPECT_GT(frame.pixel(55, 92) >> 24, 0xF0u);
      // A screenshot is written only when the environment variable names a folder.
      if (const char* folder = std::getenv("ORVANE_SCREENSHOT_DIR")) {
        WriteScreenshot(std::string(folder) + "/account_menu.png", frame.bits(), frame.width(), frame.height());
      }
      ::PostMessageW(menu.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(menu.show_modal(), 0);
  }
  EXPECT_TRUE(queued_calls().empty());
}

TEST_F(MenuWndTest, AMissingAccountLeavesItsEntryEmpty) {
  set_account(L"");
  CMenuWnd menu(owner_.hwnd());
  ASSERT_TRUE(menu.create_menu());
  while_open(menu, [&] {
    EXPECT_EQ(menu.manager().find_control(L"account_btn")->text(), L"");
    ::PostMessageW(menu.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  menu.show_modal();
}

TEST_F(MenuWndTest, EachEntryHandsItsCallToTheMainWindowAndCloses) {
  struct Case {
    const wchar_t* button;
    Method expected;  // none: the entry only closes the menu
  } cases[] = {
      {L"account_btn", nullptr},
      {L"go_website_btn", &IMainWndCalls::open_home_page},
      {L"go_qq_group_btn", &IMainWndCalls::open_qq_group_page},
      {L"go_help_btn", &IMainWndCalls::open_help_page},
      {L"signout_btn", &IMainWndCalls::sign_out},
  };
  for (const Case& c : cases) {
    // The wide button name is narrowed one character at a time, which keeps these ASCII names
    // readable in the trace.
    SCOPED_TRACE(std::string(c.button, c.button + std::wcslen(c.button)));
    CMenuWnd menu(owner_.hwnd());
    ASSERT_TRUE(menu.create_menu());
    while_open(menu, [&] {
      // The click goes to the centre of the entry's rectangle, turned into screen coordinates, as
      // a real pointer would.
      POINT at = ScreenCentreOf(menu.hwnd(), menu.manager().find_control(c.button)->rect());
      ClickAt(at);
    });
    EXPECT_EQ(menu.show_modal(), 0);
    // Closing destroys the menu window, not just hides it.
    EXPECT_FALSE(::IsWindow(menu.hwnd()));
    const std::vector<Method> calls = queued_calls();
    if (c.expected) {
      ASSERT_EQ(calls.size(), 1u);
      // Member-function pointers are compared, so the test names which main-window call was
      // queued.
      EXPECT_TRUE(calls[0] == c.expected);
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST_F(MenuWndTest, ClosesWithoutAnActionOnEscCloseCommandAndFocusLoss) {
  struct Case {
    const char* what;
    std::function<void(HWND menu)> act;
  } cases[] = {
      {"Esc", [](HWND menu) { ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"close command", [](HWND menu) { ::PostMessageW(menu, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"click outside",
       [this](HWND) {
         ClickAt(POINT{200 + 40, 150 + 400});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMenuWnd menu(owner_.hwnd());
    ASSERT_TRUE(menu.create_menu());
    bool kept_open_by_other_input = false;
    while_open(menu, [&] {
      // The open menu holds the keyboard focus, which is what lets a click elsewhere take it away
      // and close the menu.
      EXPECT_EQ(::GetFocus(), menu.hwnd());
      // Another key and a click between the entries leave it open.
      ::SendMessageW(menu.hwnd(), WM_KEYDOWN, 'A', 0);
      POINT gap{55, 22 + 20 + 5};
      ::ClientToScreen(menu.hwnd(), &gap);
      // The low bit of GetKeyState flips with each press, so it is noted before the click to tell
      // when this thread has taken the click.
      const SHORT toggle = ::GetKeyState(VK_LBUTTON) & 1;
      ClickAt(gap);
      // Handled once this thread has taken the press and the release.
      EXPECT_TRUE(TestSkinWindow::pump_until(
          [&] {
            // The click is handled once the toggle bit has flipped and the high "down" bit is
            // clear again, so both the press and the release were taken.
            const SHORT state = ::GetKeyState(VK_LBUTTON);
            return (state & 1) != toggle && !(state & 0x8000);
          },
          5000));
      // This is read before the closing action, so it shows whether the 'A' key and the gap click
      // left the menu visible.
      kept_open_by_other_input = ::IsWindowVisible(menu.hwnd()) != FALSE;
      c.act(menu.hwnd());
    });
    EXPECT_EQ(menu.show_modal(), 0);
    EXPECT_TRUE(kept_open_by_other_input);
    EXPECT_TRUE(queued_calls().empty());
  }
}

TEST_F(MenuWndTest, OpeningAndClosingGivesTheMainWindowTheFocusBack) {
  owner_.call_while_open([&] {
    HWND menu = nullptr;
    // show_account_menu below creates the menu itself, so the window is found by its class name.
    TestSkinWindow::pump_until([&] { return (menu = ::FindWindowW(L"CMenuWnd", nullptr)) != nullptr; });
    ASSERT_NE(menu, nullptr);
    ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  // This runs the menu modally on this thread and returns only after the queued Esc closes it.
  show_account_menu(owner_.hwnd());
  EXPECT_EQ(::FindWindowW(L"CMenuWnd", nullptr), nullptr);
  EXPECT_EQ(::GetFocus(), owner_.hwnd());
}

// The popup of message 2034 runs its own loop on this thread; a person on
// another thread waits for it and clicks one of its items.
class TrayPerson {
 public:
  // owner_ and the public members are declared before thread_, so they are initialised before the
  // thread starts running.
  explicit TrayPerson(HWND owner, int item) : owner_(owner), thread_([this, item] { run(item); }) {}
  // Joining in the destructor keeps the thread from outliving the object when an ASSERT leaves the
  // test early.
  ~TrayPerson() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

  std::atomic<bool> found{false};
  std::wstring texts[2];

 private:
  void run(int item) {
    if (!click(item)) {
      // Ends a popup that is open but could not be read, so the test fails
      // instead of waiting in the popup's loop.
      ::PostMessageW(owner_, WM_CANCELMODE, 0, 0);
    }
  }

  bool click(int item) {
    HWND popup = nullptr;
    // "#32768" is the system class of popup menu windows.
    if (!WaitUntil([&] { return (popup = ::FindWindowW(L"#32768", nullptr)) != nullptr; }, 5000)) return false;
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    // Anything other than exactly two items counts as not found, so run cancels the popup.
    if (!menu || ::GetMenuItemCount(menu) != 2) return false;
    for (int i = 0; i < 2; ++i) {
      wchar_t text[64] = {};
      ::GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
      texts[i] = text;
    }
    RECT r{};
    // The popup's own window, which the item's screen place is taken from.
    if (!::GetMenuItemRect(popup, menu, item, &r)) return false;
    // found is set only once the item's screen rectangle is known, just before the click that ends
    // the popup.
    found = true;
    ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
  }

  HWND owner_;
  std::thread thread_;
};

TEST_F(MenuWndTest, ARightClickOffersShowingTheWindowAndEndingTheProgram) {
  struct Case {
    int item;
    UINT result;
  } cases[] = {{0, 0}, {1, kTrayCommandExit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ::ShowWindow(owner_.hwnd(), SW_HIDE);
    ::SetCursorPos(300, 300);
    TrayPerson person(owner_.hwnd(), c.item);
    // The popup's loop runs inside this call on this thread. The person's click ends it, and the
    // chosen command comes back.
    const UINT result = on_tray_notify(owner_.hwnd(), WM_RBUTTONDOWN);
    // Joining first makes the texts written on the other thread safe to read here.
    person.join();
    ASSERT_TRUE(person.found) << "no popup menu with two items appeared";
    EXPECT_EQ(person.texts[0], L"显示主窗口");
    EXPECT_EQ(person.texts[1], L"退出程序");
    EXPECT_EQ(result, c.result);
    // The window was hidden before the popup: item 0 shows it again, and item 1 leaves it hidden.
    EXPECT_EQ(::IsWindowVisible(owner_.hwnd()) != FALSE, c.item == 0);
  }
}

TEST_F(MenuWndTest, ALeftClickShowsAndRaisesTheWindowOtherMessagesDoNothing) {
  struct Case {
    LPARAM mouse;
    bool shown;
  } cases[] = {{WM_LBUTTONUP, true}, {WM_LBUTTONDBLCLK, true}, {WM_MOUSEMOVE, false}, {WM_LBUTTONDOWN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mouse);
    ::ShowWindow(owner_.hwnd(), SW_MINIMIZE);
    TestSkinWindow::pump();
    // Every mouse message gives 0 here; only the window's state tells the cases apart.
    EXPECT_EQ(on_tray_notify(owner_.hwnd(), c.mouse), 0u);
    TestSkinWindow::pump();
    EXPECT_EQ(::IsIconic(owner_.hwnd()) == FALSE, c.shown);
    if (c.shown) {
      EXPECT_EQ(::GetForegroundWindow(), owner_.hwnd());
    }
  }
}

}  // namespace
