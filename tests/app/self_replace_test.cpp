// The self-replace run: which arguments select it and name the target, and
// the copy over a program file that is still in use for a while.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/SelfReplace.h"
#include "support/PathHelpers.h"
#include "support/ScopedHandles.h"
#include "tests/common/WaitUntil.h"
#include "workers/SelfUpdateWorker.h"

namespace {

// Each case feeds the same text to both functions, and they judge it independently. "Update
// 'C:\\box.exe'" is not selected because the word's case differs, yet it still yields a target.
// "update ''" finds a target that is empty. An unclosed quote finds none. "'C:\\a' update 'b'"
// shows that the target runs from the first quote to the last.
TEST(SelfReplaceTest, ArgumentsSelectTheRunAndNameTheTarget) {
  const struct {
    const wchar_t* arguments;
    bool selected;
    bool hasTarget;
    const wchar_t* target;
  } kCases[] = {
      {L"update 'C:\\Program Files\\Box\\box.exe'", true, true, L"C:\\Program Files\\Box\\box.exe"},
      {L"update ''", true, true, L""},
      {L"update", true, false, L""},
      {L"update 'C:\\box.exe", true, false, L""},
      {L"'C:\\a' update 'b'", true, true, L"C:\\a' update 'b"},
      {L"\"D:\\updates\\box.exe\"", true, false, L""},
      {L"Update 'C:\\box.exe'", false, true, L"C:\\box.exe"},
      {L"", false, false, L""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "arguments: " << std::string(c.arguments, c.arguments + wcslen(c.arguments)));
    EXPECT_EQ(is_self_replace_run(c.arguments), c.selected);
    // The variable is pre-filled so that the empty expected target of "update ''" passes only if
    // the function really wrote to it.
    std::wstring target = L"unchanged";
    EXPECT_EQ(self_replace_target(c.arguments, target), c.hasTarget);
    if (c.hasTarget) {
      EXPECT_EQ(target, c.target);
    }
  }
}

// This is a round trip: the arguments built for the updater must both select the run and give back
// the same program path.
TEST(SelfReplaceTest, ArgumentsOfTheUpdaterNameTheProgramAgain) {
  const std::wstring program = L"C:\\Tools\\box.exe";
  std::wstring target;
  ASSERT_TRUE(is_self_replace_run(SelfReplaceArguments(program)));
  ASSERT_TRUE(self_replace_target(SelfReplaceArguments(program), target));
  EXPECT_EQ(target, program);
}

// Each entry is one failed copy attempt as reported to the callback: the error code, and the
// elapsed milliseconds that the tests compare against the budget.
struct Attempt {
  DWORD error;
  DWORD elapsedMs;
};
// Only the test thread appends here. SetUp clears it, together with the count, before each test.
std::vector<Attempt> g_attempts;
// The holder's thread reads this count, not the list.
std::atomic<size_t> g_attemptCount{0};

// The path argument is ignored. The append comes before the increment, so the count the holder
// reads never runs ahead of the list.
void RecordAttempt(const std::wstring&, DWORD error, DWORD elapsedMs) {
  g_attempts.push_back({error, elapsedMs});
  ++g_attemptCount;
}

class CopyOverTest : public testing::Test {
 protected:
  void SetUp() override {
    g_attempts.clear();
    g_attemptCount = 0;
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // The process id in the names keeps test processes that run at the same time from sharing
    // files.
    const std::wstring base = std::wstring(folder) + L"orvane-self-replace-" + std::to_wstring(GetCurrentProcessId());
    source_ = base + L"-new.exe";
    target_ = base + L"-old.exe";
    ASSERT_TRUE(Write(source_, "new version"));
    ASSERT_TRUE(Write(target_, "old version"));
  }
  void TearDown() override {
    DeleteFileW(source_.c_str());
    DeleteFileW(target_.c_str());
  }

  static bool Write(const std::wstring& path, const std::string& text) {
    // CREATE_ALWAYS truncates a file left over from an earlier run, and share mode 0 keeps others
    // out while it is written.
    CScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file.Valid() && WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
  }
  // At most 64 bytes are read, which is enough for the short texts written here. On failure it
  // returns an empty string, so a comparison fails instead of crashing.
  std::string Read(const std::wstring& path) {
    CScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    char buffer[64] = {};
    DWORD read = 0;
    if (!file.Valid() || !ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr)) return std::string();
    return std::string(buffer, read);
  }

  // Holds the target open without sharing, as a running program holds its
  // file, and lets it go once letGo() holds (at the latest after ten seconds).
  std::thread HoldTarget(std::function<bool()> letGo) {
    // The target is opened on the caller's thread, so it is already locked when HoldTarget returns
    // and the copy starts. The thread then owns the handle and closes it when WaitUntil ends.
    HANDLE held = CreateFileW(target_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(held, INVALID_HANDLE_VALUE);
    return std::thread([held, letGo] {
      CScopedHandle owner(held);
      WaitUntil(letGo, 10000);
    });
  }

  std::wstring source_;
  std::wstring target_;
};

// The holder lets go after the second recorded attempt, or as soon as the copy returns, so a copy
// that gives up cannot keep the holder waiting ten seconds. Attempts that succeed are not
// recorded: every recorded one is a sharing violation, and the last of them must come well inside
// the 5000 ms budget.
TEST_F(CopyOverTest, CopiesOnceTheOldProgramLetsGo) {
  std::atomic<bool> returned{false};
  std::thread holder = HoldTarget([&] { return g_attemptCount >= 2 || returned; });
  const bool copied = copy_over_running_program(source_, target_, 5000, &RecordAttempt);
  returned = true;
  holder.join();
  EXPECT_TRUE(copied);
  EXPECT_EQ(Read(target_), "new version");
  ASSERT_GE(g_attempts.size(), 2u) << "the file was held until the second attempt";
  for (const Attempt& attempt : g_attempts) EXPECT_EQ(attempt.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_LT(g_attempts.back().elapsedMs, 2500u);
}

// The target is held until the copy returns, so every attempt fails. With an 800 ms budget, at
// least three attempts are expected and the last at or past 800 ms. The total time under 2000 ms
// shows the copy stops near its budget.
TEST_F(CopyOverTest, GivesUpAfterItsBudget) {
  std::atomic<bool> returned{false};
  std::thread holder = HoldTarget([&] { return returned.load(); });
  const DWORD start = GetTickCount();
  const bool copied = copy_over_running_program(source_, target_, 800, &RecordAttempt);
  const DWORD elapsed = GetTickCount() - start;
  returned = true;
  holder.join();
  EXPECT_FALSE(copied);
  EXPECT_EQ(Read(target_), "old version");
  EXPECT_GE(g_attempts.size(), 3u);
  EXPECT_GE(g_attempts.back().elapsedMs, 800u);
  EXPECT_LT(elapsed, 2000u);
}

TEST_F(CopyOverTest, OnlyAnExistingFileOfTheProgramsNameIsReplaced) {
  // The base name starts with "orvane", so substr(6) below keeps the rest of the name and "ORVANE"
  // replaces only those first six letters.
  const std::wstring name = FileNameOfPath(source_);
  const std::wstring copies = target_ + L".copies\\";
  ASSERT_TRUE(CreateDirectoryW(copies.c_str(), nullptr));
  ASSERT_TRUE(Write(copies + name, "another copy"));
  const struct {
    const char* name;
    std::wstring target;
    bool replaceable;
  } kCases[] = {
      {"existing copy of the same name", copies + name, true},
      {"same name in other letter case", copies + L"ORVANE" + name.substr(6), true},
      {"another file", target_, false},
      {"missing file of the same name", copies + L"missing\\" + name, false},
      {"a folder", copies, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_replaceable_target(source_, c.target), c.replaceable);
  }
  // The file is removed first because RemoveDirectoryW removes only an empty folder.
  DeleteFileW((copies + name).c_str());
  RemoveDirectoryW(copies.c_str());
}

// The missing folder makes the copy fail with ERROR_PATH_NOT_FOUND. Exactly one attempt shows that
// only a sharing violation leads to another try.
TEST_F(CopyOverTest, AnErrorOtherThanUseIsNotRetried) {
  const std::wstring missingFolder = target_ + L".missing\\box.exe";
  EXPECT_FALSE(copy_over_running_program(source_, missingFolder, 5000, &RecordAttempt));
  ASSERT_EQ(g_attempts.size(), 1u);
  EXPECT_EQ(g_attempts[0].error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
