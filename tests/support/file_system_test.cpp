/*
 * Exercises the FileSystem helpers against real files and folders: building nested directory trees
 * (including from several threads racing on the same parents), telling whether a path exists or
 * can be opened, reading a whole file, deleting a folder tree, and reading a shell shortcut's
 * target through COM. Each test makes its own CTestFolder, so no test sees another's files. The
 * shortcut tests depend on COM: one initialises it on the test thread around its work, the other
 * calls from a fresh thread that never initialises it.
 */
#include "support/FileSystem.h"

#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestFolder.h"

// The cases cover a deep new tree, a tree that already exists in part, forward slashes as
// separators, a bare name with no separator at all (refused), and a file standing at the leaf or
// above it (both refused).
TEST(FileSystem, CreateDirectoryTree) {
  CTestFolder folder(L"tree");
  EXPECT_TRUE(CreateDirectoryTree(folder / L"a\\b\\c"));
  EXPECT_TRUE(FileExists(folder / L"a\\b\\c"));
  EXPECT_TRUE(CreateDirectoryTree(folder / L"a\\b"));
  EXPECT_TRUE(CreateDirectoryTree(folder / L"x/y"));
  EXPECT_FALSE(CreateDirectoryTree(L"no-separator-folder-here"));
  WriteTestFile(folder / L"file", "x");
  EXPECT_FALSE(CreateDirectoryTree(folder / L"file"));
  EXPECT_FALSE(CreateDirectoryTree(folder / L"file\\below"));
}

// Each of twenty rounds starts four threads on a fresh base: threads 0 and 2 build base\0, threads
// 1 and 3 build base\1, so all four race on the shared parents and each pair races on the same
// leaf. Every call must still report success when another thread made a folder first.
TEST(FileSystem, FourThreadsCreateOverlappingTreesAtOnce) {
  CTestFolder folder(L"race");
  for (int round = 0; round < 20; ++round) {
    std::wstring base = folder / (L"r" + std::to_wstring(round) + L"\\client\\data\\pak");
    std::vector<std::thread> threads;
    bool results[4] = {};
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&, i] { results[i] = CreateDirectoryTree(base + L"\\" + std::to_wstring(i % 2)); });
    }
    for (auto& thread : threads) thread.join();
    for (bool result : results) EXPECT_TRUE(result) << round;
    EXPECT_TRUE(FileExists(base + L"\\0"));
    EXPECT_TRUE(FileExists(base + L"\\1"));
  }
}

TEST(FileSystem, ExistsAndAccessible) {
  CTestFolder folder(L"exists");
  WriteTestFile(folder / L"f.txt", "abc");
  EXPECT_TRUE(FileExists(folder / L"f.txt"));
  EXPECT_TRUE(FileExists(folder.Path()));
  EXPECT_FALSE(FileExists(folder / L"missing"));
  // An empty path is never taken to exist.
  EXPECT_FALSE(FileExists(L""));
  EXPECT_TRUE(FileAccessible(folder / L"f.txt"));
  EXPECT_TRUE(FileAccessible(folder.Path()));
  EXPECT_FALSE(FileAccessible(folder / L"missing"));
}

TEST(FileSystem, ReadWholeFile) {
  CTestFolder folder(L"read");
  WriteTestFile(folder / L"zero", std::string("ab\0cd", 5));
  // Reading stops at the first zero byte: the five bytes "ab\0cd" come back as "ab".
  EXPECT_EQ(ReadWholeFile(folder / L"zero"), "ab");
  std::string big(300000, 'q');
  WriteTestFile(folder / L"big", big);
  EXPECT_EQ(ReadWholeFile(folder / L"big"), big);
  WriteTestFile(folder / L"empty", "");
  EXPECT_EQ(ReadWholeFile(folder / L"empty"), "");
  // A missing file and an empty file both read as "", so the result alone cannot tell them apart.
  EXPECT_EQ(ReadWholeFile(folder / L"missing"), "");
}

TEST(FileSystem, DeleteTreeRemovesNestedFolders) {
  CTestFolder folder(L"delete");
  CreateDirectoryTree(folder / L"temp\\a\\b");
  WriteTestFile(folder / L"temp\\a\\b\\f", "x");
  WriteTestFile(folder / L"keep", "x");
  // DeleteTree returns 0 when it removed the tree and something nonzero when the tree is already
  // gone; the sibling file beside it stays.
  EXPECT_EQ(DeleteTree(folder / L"temp"), 0);
  EXPECT_FALSE(FileExists(folder / L"temp"));
  EXPECT_TRUE(FileExists(folder / L"keep"));
  EXPECT_NE(DeleteTree(folder / L"temp"), 0);
}

// Makes a real shortcut with the shell's IShellLinkW and saves it through IPersistFile, so
// ShortcutTarget is checked against what the shell itself writes.
TEST(FileSystem, ShortcutTargetResolvesARealShortcut) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  CTestFolder folder(L"lnk");
  CreateDirectoryTree(folder / L"Wemade\\MirM\\Launcher");
  std::wstring target = folder / L"Wemade\\MirM\\Launcher\\MirMLauncher.exe";
  WriteTestFile(target, "MZ");
  {
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    link->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    ASSERT_TRUE(SUCCEEDED(file->Save((folder / L"MirM.lnk").c_str(), TRUE)));
    file->Release();
    link->Release();
  }
  std::wstring out;
  ASSERT_TRUE(ShortcutTarget(folder / L"MirM.lnk", out));
  wchar_t longOut[MAX_PATH] = {};
  wchar_t longTarget[MAX_PATH] = {};
  // Both paths are widened to long names and compared without regard to letter case, so a target
  // read back in short form or other case still matches.
  GetLongPathNameW(out.c_str(), longOut, MAX_PATH);
  GetLongPathNameW(target.c_str(), longTarget, MAX_PATH);
  EXPECT_EQ(lstrcmpiW(longOut, longTarget), 0) << out;
  // A missing shortcut and a file that is not a shortcut both fail.
  EXPECT_FALSE(ShortcutTarget(folder / L"missing.lnk", out));
  WriteTestFile(folder / L"broken.lnk", "not a shortcut");
  EXPECT_FALSE(ShortcutTarget(folder / L"broken.lnk", out));
  CoUninitialize();
}

TEST(FileSystem, ShortcutTargetFailsWithoutCom) {
  std::wstring out;
  // A new std::thread never calls CoInitialize, so ShortcutTarget must report failure there rather
  // than succeed.
  std::thread worker([&] { EXPECT_FALSE(ShortcutTarget(L"C:\\any.lnk", out)); });
  worker.join();
}
