#pragma once
// A time limit for the message boxes and account menus a test opens in
// modal loops on its thread: one that never closes fails the test within
// the limit and is closed, so the test goes on, instead of the whole test
// program waiting out its CTest time-out without saying which loop hung.
#include <windows.h>
#include <gtest/gtest.h>

#include <cwchar>

class ModalTimeLimit {
 public:
  // What show_modal returns for a loop the limit ended; no window of the
  // program closes with it.
  static constexpr int kEndedByTimeLimit = -1000;

  explicit ModalTimeLimit(UINT limitMs = 30000)
      : timer_(::SetTimer(nullptr, 0, limitMs * ORVANE_TEST_TIME_SCALE, &ModalTimeLimit::expired)) {}
  ~ModalTimeLimit() {
    if (timer_) ::KillTimer(nullptr, timer_);
  }
  ModalTimeLimit(const ModalTimeLimit&) = delete;
  ModalTimeLimit& operator=(const ModalTimeLimit&) = delete;

 private:
  // Runs in whichever loop of this thread dispatches messages when the
  // limit passes; a modal loop ends when its window is sent WM_CLOSE.
  static void CALLBACK expired(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ADD_FAILURE() << "the test's time limit passed with a message box or menu still open";
    ::EnumThreadWindows(::GetCurrentThreadId(), &ModalTimeLimit::close_if_modal, 0);
  }
  static BOOL CALLBACK close_if_modal(HWND window, LPARAM) {
    wchar_t name[32] = {};
    ::GetClassNameW(window, name, 32);
    if (std::wcscmp(name, L"CMsgBoxWnd") == 0 || std::wcscmp(name, L"CMenuWnd") == 0) {
      ::PostMessageW(window, WM_CLOSE, static_cast<WPARAM>(kEndedByTimeLimit), 0);
    }
    return TRUE;
  }

  UINT_PTR timer_;
};
