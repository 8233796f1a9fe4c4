#pragma once
// What a page may ask of the window that shows it, and nothing more: the
// main window implements it, and a page test can stand in for it without
// the real window. A page reaches another page only through these requests.
#include <windows.h>

#include <string>

#include "support/ThreadManager.h"
#include "ui/ControlUI.h"

// Pages of "maintab".
const int kStartupPageIndex = 0;
const int kSignInPageIndex = 1;
const int kMainPageIndex = 2;

class IPageHost {
 public:
  // The native window; the owner of what a page opens.
  virtual HWND host_window() const = 0;
  // Runs the pages' workers, which report through the window's call queue.
  virtual CWindowMultiThreadManager& threads() = 0;
  // A message box owned by the window; 1 for OK, else 0.
  virtual int message_box(const std::wstring& text, int kind, const std::wstring& okText,
                          const std::wstring& cancelText) = 0;
  virtual void select_page(int index) = 0;
  // Hides and closes the window without asking; the program then ends.
  virtual void close_program() = 0;
  // The control with the keyboard focus; null when none has it.
  virtual ui::CControlUI* focused_control() const = 0;

  // Requests for the other pages.
  // The sign-in page's number field filled with a number saved earlier.
  virtual void show_saved_account(const std::wstring& account) = 0;
  // The start-up page's line under the spinner.
  virtual void set_loading_tip(const std::wstring& text) = 0;
  // The main page's start button made usable or not: the start-up keeps it
  // unusable until the configuration is in.
  virtual void enable_start_button(bool enabled) = 0;

 protected:
  ~IPageHost() = default;
};
