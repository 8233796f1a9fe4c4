// Finding the game: the launcher's registration in the registry, the desktop
// shortcuts and the drive scan, on real keys, shortcut files and extra drive
// letters of the test prefix.
#include "workers/GameLocator.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/FileSystem.h"
#include "support/ScopedHandles.h"
#include "tests/common/TestLog.h"
#include "tests/common/WaitUntil.h"
#include "tests/workers/GameInstallLock.h"
#include "tests/workers/RecordingCalls.h"
#include "workers/DownloadWorkers.h"

namespace {

// The App Paths key whose default value holds the launcher path; WriteRegistration fills it in one
// registry view and DeleteRegistration clears it from both.
const wchar_t kLauncherKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MirMLauncher.exe";

// Copies each char into one wchar_t, which keeps ASCII text unchanged; it is used for host paths
// built from the drive letter, the process id and the WINEPREFIX variable.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Starts a program of the host system: Wine runs non-Windows programs
// directly, but gives no handle to wait on, so callers watch for the effect.
bool StartHostCommand(const std::wstring& commandLine) {
  // CreateProcessW may write into its command line buffer, so it gets a writable copy rather than
  // the caller's const string.
  std::wstring line = commandLine;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // Both handles are closed at once because the caller never waits on the process; a failed start
  // has already returned false.
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  return true;
}

// Polls FileExists for up to 10000 ms until the path's existence matches exists, which is how
// callers see a started host command take effect.
bool WaitUntilExists(const std::wstring& path, bool exists) {
  return WaitUntil([&] { return FileExists(path) == exists; }, 10000);
}

// An extra drive letter for one test, backed by a fresh host folder: the
// prefix's dosdevices link makes its paths work, and a DOS device
// definition makes the running Wine list it among the logical drives.
class CTestDrive {
 public:
  // The host folder name carries the letter, the process id and a per-process counter, so drives
  // in one process and in processes running at the same time get distinct folders; for example,
  // letter K as the third drive of process 42 gives /tmp/orvane-drive-K-42-3.
  explicit CTestDrive(wchar_t letter) : letter_(letter) {
    static int instances = 0;
    std::string host = "/tmp/orvane-drive-" + std::string(1, static_cast<char>(letter)) + "-" +
                       std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++instances);
    hostFolder_ = Widen(host);
    // Without WINEPREFIX there is no dosdevices folder to link from, so ok_ stays false and link_
    // stays empty, which tells the destructor to skip removing a link.
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix || !*prefix) return;
    // The link name uses the lower-case letter: 'K' - 'A' + 'a' gives 'k', so the link is
    // <prefix>/dosdevices/k:.
    link_ = Widen(std::string(prefix) + "/dosdevices/" + static_cast<char>(letter - 'A' + 'a') + ":");
    // A hidden file, so the scans under test pass it by.
    const std::wstring marker = L"Z:" + HostToWindows(hostFolder_) + L"\\.orvane-drive";
    // The order matters. The folder and marker are made through Z:, the view of the host root, and
    // then the link is made. The marker is then awaited through the new letter to prove the link
    // resolves, and only then is the DOS device defined. && stops at the first failure and leaves
    // ok_ false.
    ok_ = CreateDirectoryTree(L"Z:" + HostToWindows(hostFolder_)) && WriteMarker(marker) &&
          StartHostCommand(L"Z:\\bin\\ln -sfn " + hostFolder_ + L" " + link_) && WaitUntilExists(Marker(), true) &&
          DefineDosDeviceW(0, Device().c_str(), (L"Z:" + HostToWindows(hostFolder_)).c_str());
  }
  ~CTestDrive() {
    // Each removal with a null target pops the latest definition of the device, so the loop
    // repeats until the call fails and no definition is left.
    while (DefineDosDeviceW(DDD_REMOVE_DEFINITION, Device().c_str(), nullptr)) {
    }
    // Waiting for the marker to vanish under the letter makes sure the link is gone before the
    // host folder it points to is deleted.
    if (!link_.empty() && StartHostCommand(L"Z:\\bin\\rm -f " + link_)) WaitUntilExists(Marker(), false);
    // The folder is deleted through Z:, because the drive letter no longer resolves at this point.
    DeleteTree(L"Z:" + HostToWindows(hostFolder_));
  }
  // Not copyable, since a copy's destructor would remove the device definition and link of a drive
  // still in use.
  CTestDrive(const CTestDrive&) = delete;
  CTestDrive& operator=(const CTestDrive&) = delete;

  // Tests assert this in SetUp, so a drive that failed any setup step stops the test before it
  // runs.
  bool Ready() const { return ok_; }
  // "K:" followed by a relative path ("K:\\Wemade").
  std::wstring operator/(const std::wstring& relative) const { return Device() + L"\\" + relative; }

 private:
  // Turns host slashes into backslashes, so /tmp/x with Z: before it becomes Z:\tmp\x.
  static std::wstring HostToWindows(std::wstring path) {
    for (wchar_t& c : path) {
      if (c == L'/') c = L'\\';
    }
    return path;
  }
  // Success only means the file could be created or truncated; the scoped handle closes it on
  // return.
  static bool WriteMarker(const std::wstring& path) {
    CScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    return file.Valid();
  }
  std::wstring Device() const { return std::wstring(1, letter_) + L":"; }
  // Seen through the drive letter, so it exists only while the dosdevices link resolves to the
  // host folder.
  std::wstring Marker() const { return Device() + L"\\.orvane-drive"; }

  wchar_t letter_;
  std::wstring hostFolder_;
  std::wstring link_;
  bool ok_ = false;
};

// A 32-bit installer's registration lands in the 32-bit view, a 64-bit one's
// in the 64-bit view; the views are named so either build sees the same.
enum class RegistryView { Only32, Only64 };

// The explicit view flag picks the 32- or 64-bit view whatever the bitness of the test build, and
// the path goes into the key's unnamed default value.
bool WriteRegistration(const std::wstring& launcher, RegistryView view) {
  REGSAM access = KEY_SET_VALUE | (view == RegistryView::Only64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
  CScopedRegKey key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLauncherKey, 0, nullptr, 0, access, nullptr, key.Receive(), nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  // The REG_SZ size counts the terminating null, so a 40-character path gives (40 + 1) * 2 = 82
  // bytes.
  DWORD bytes = static_cast<DWORD>((launcher.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(launcher.c_str()), bytes) ==
         ERROR_SUCCESS;
}

void DeleteRegistration() {
  // Both views are deleted because a case may have written either, and the result is ignored when
  // a key is absent.
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kLauncherKey, KEY_WOW64_64KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kLauncherKey, KEY_WOW64_32KEY, 0);
}

// csidl chooses between the per-user desktop and the all-users desktop; both hold a shortcut of
// the same name.
std::wstring DesktopShortcut(int csidl) {
  wchar_t folder[MAX_PATH] = {};
  // A fresh prefix may not have made the folder yet.
  SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder);
  return std::wstring(folder) + L"\\MirM.lnk";
}

// Needs COM initialised on the calling thread, which SetUp does. The shell link object sets the
// target, and its IPersistFile saves the .lnk file.
bool WriteShortcut(const std::wstring& lnkPath, const std::wstring& target) {
  CComPtrOwner<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.Receive())))) {
    return false;
  }
  CComPtrOwner<IPersistFile> file;
  // && stops at the first failing step, so the file interface is queried only after SetPath
  // succeeds, and Save only after the query succeeds.
  return SUCCEEDED(link.Get()->SetPath(target.c_str())) &&
         SUCCEEDED(link.Get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Receive()))) &&
         SUCCEEDED(file.Get()->Save(lnkPath.c_str(), TRUE));
}

// A launcher file inside a game folder of the drive: <drive>\<folder>\MirM\Launcher\MirMLauncher.exe.
std::wstring MakeLauncher(const CTestDrive& drive, const std::wstring& folder) {
  // For example, drive K and folder Wemade give K:\Wemade\MirM\Launcher\MirMLauncher.exe, which is
  // written as an empty file.
  std::wstring launcherFolder = drive / (folder + L"\\MirM\\Launcher");
  CreateDirectoryTree(launcherFolder);
  std::wstring launcher = launcherFolder + L"\\MirMLauncher.exe";
  HANDLE file = CreateFileW(launcher.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
  return launcher;
}

// Each test holds the install lock, gets two fresh drives K and L, and starts and ends with no
// registration and no desktop shortcut.
class GameLocatorTest : public testing::Test {
 protected:
  void SetUp() override {
    // Initialised for CoCreateInstance in WriteShortcut, and released in TearDown.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Checked before Clean, so the shared key and desktop files are touched only while the lock is
    // held.
    ASSERT_TRUE(lock_.Owned());
    Clean();
    ASSERT_TRUE(driveK_.Ready());
    ASSERT_TRUE(driveL_.Ready());
  }
  void TearDown() override {
    Clean();
    CoUninitialize();
  }
  static void Clean() {
    DeleteRegistration();
    DeleteFileW(DesktopShortcut(CSIDL_DESKTOPDIRECTORY).c_str());
    DeleteFileW(DesktopShortcut(CSIDL_COMMON_DESKTOPDIRECTORY).c_str());
  }

  // Runs the coordinator up to where the game decides the run, and returns
  // what it queued.
  std::vector<TakenCall> RunCoordinator() {
    // The recorder exists for the whole run of the worker, and its calls are taken only after the
    // worker has returned.
    CRecordingCalls window;
    LocateAndListWorker(nullptr);
    return window.TakeCalls();
  }

  CGameInstallLock lock_;
  CTestDrive driveK_{L'K'};
  CTestDrive driveL_{L'L'};
};

// The expected root is the folder two levels above the launcher file, even though a desktop
// shortcut points to a different launcher on K.
TEST_F(GameLocatorTest, RegistrationGivesTheFolderAboveTheLauncherWithoutLookingFurther) {
  struct Case {
    const wchar_t* registration;
    RegistryView view;
  } cases[] = {
      {L"D:\\Wemade\\MirM\\Launcher\\MirMLauncher.exe", RegistryView::Only32},
      {L"\"D:\\Wemade\\MirM\\Launcher\\MirMLauncher.exe\"", RegistryView::Only32},
      {L"D:\\Wemade\\MirM\\Launcher\\MirMLauncher.exe", RegistryView::Only64},
  };
  // Found by the shortcut and by the scan, if either were asked.
  ASSERT_TRUE(WriteShortcut(DesktopShortcut(CSIDL_DESKTOPDIRECTORY), MakeLauncher(driveK_, L"Wemade")));
  // Each round first clears both views, so only this case's view holds a value.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "registration " << testing::PrintToString(c.registration));
    DeleteRegistration();
    ASSERT_TRUE(WriteRegistration(c.registration, c.view));
    EXPECT_EQ(LocateGameRoot(), L"D:\\Wemade\\MirM\\");
  }
}

// The user shortcut leads to K and the all-users one to L; once the user shortcut is deleted, the
// result moves to L.
TEST_F(GameLocatorTest, CurrentUserShortcutWinsOverTheAllUsersOne) {
  const std::wstring userShortcut = DesktopShortcut(CSIDL_DESKTOPDIRECTORY);
  const std::wstring commonShortcut = DesktopShortcut(CSIDL_COMMON_DESKTOPDIRECTORY);
  // If both desktops were one folder, the second write would replace the first and the two could
  // not be told apart.
  ASSERT_NE(userShortcut, commonShortcut);
  ASSERT_TRUE(WriteShortcut(userShortcut, MakeLauncher(driveK_, L"U")));
  ASSERT_TRUE(WriteShortcut(commonShortcut, MakeLauncher(driveL_, L"A")));
  EXPECT_EQ(LocateGameRoot(), driveK_ / L"U\\MirM\\");

  ASSERT_TRUE(DeleteFileW(userShortcut.c_str()));
  EXPECT_EQ(LocateGameRoot(), driveL_ / L"A\\MirM\\");
}

TEST_F(GameLocatorTest, DriveScanOrderAndSkippedFolders) {
  struct Folder {
    const CTestDrive* drive;
    const wchar_t* path;  // made with every parent
    bool hidden;          // the last element of path is hidden
  };
  struct Case {
    const char* name;
    std::vector<Folder> folders;
    std::wstring expected;
  } cases[] = {
      {"a drive whose only folder is Wemade", {{&driveK_, L"Wemade\\MirM", false}}, driveK_ / L"Wemade\\MirM\\"},
      {"any case of the name", {{&driveK_, L"WEMADE\\MirM", false}}, driveK_ / L"WEMADE\\MirM\\"},
      {"level 2 of the later drive before level 1 of the earlier",
       {{&driveK_, L"Wemade\\MirM", false}, {&driveL_, L"Games\\Wemade\\MirM", false}},
       driveL_ / L"Games\\Wemade\\MirM\\"},
      {"level 2 before level 1 of a later drive",
       {{&driveK_, L"Games\\Wemade\\MirM", false}, {&driveL_, L"Wemade\\MirM", false}},
       driveK_ / L"Games\\Wemade\\MirM\\"},
      {"later drive first at the same level",
       {{&driveK_, L"Wemade\\MirM", false}, {&driveL_, L"Wemade\\MirM", false}},
       driveL_ / L"Wemade\\MirM\\"},
      {"later folder first on one drive",
       {{&driveK_, L"A\\Wemade\\MirM", false}, {&driveK_, L"B\\Wemade\\MirM", false}},
       driveK_ / L"B\\Wemade\\MirM\\"},
      {"a hidden Wemade is not a candidate",
       {{&driveK_, L"Wemade\\MirM", false},
        {&driveL_, L"Games\\Wemade", true},
        {&driveL_, L"Games\\Wemade\\MirM", false}},
       driveK_ / L"Wemade\\MirM\\"},
      {"a hidden folder is not searched",
       {{&driveK_, L"Wemade\\MirM", false}, {&driveL_, L"Games", true}, {&driveL_, L"Games\\Wemade\\MirM", false}},
       driveK_ / L"Wemade\\MirM\\"},
      {"Wemade without MirM is passed over",
       {{&driveK_, L"Wemade\\MirM", false}, {&driveL_, L"Games\\Wemade\\Other", false}},
       driveK_ / L"Wemade\\MirM\\"},
      {"level 3 is not searched", {{&driveK_, L"A\\B\\Wemade\\MirM", false}}, L""},
      {"nothing at all", {}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from empty drives: each top-level folder any case makes is removed from
    // both drives first.
    for (const CTestDrive* drive : {&driveK_, &driveL_}) {
      for (const wchar_t* top : {L"Wemade", L"WEMADE", L"Games", L"A", L"B"}) DeleteTree(*drive / top);
    }
    for (const Folder& folder : c.folders) {
      std::wstring path = *folder.drive / folder.path;
      ASSERT_TRUE(CreateDirectoryTree(path));
      // Hidden is set after the tree exists, so only the last element is hidden; a later entry
      // reuses that hidden folder as its parent.
      if (folder.hidden) {
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
      }
    }
    EXPECT_EQ(ScanDrivesForGame(), c.expected);
    // With nothing registered and no shortcut the scan decides.
    EXPECT_EQ(LocateGameRoot(), c.expected);
  }
}

// A registration whose launcher is missing ends the run after a status and a failure, even though
// a shortcut to a valid launcher on L exists.
TEST_F(GameLocatorTest, StaleRegistrationEndsTheRunEvenWithAShortcut) {
  CTestLog log(L"locator-stale");
  ASSERT_TRUE(WriteRegistration(driveK_ / L"Gone\\MirM\\Launcher\\MirMLauncher.exe", RegistryView::Only32));
  ASSERT_TRUE(WriteShortcut(DesktopShortcut(CSIDL_DESKTOPDIRECTORY), MakeLauncher(driveL_, L"Wemade")));
  std::vector<TakenCall> calls = RunCoordinator();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "on_download_status");
  EXPECT_EQ(calls[0].text, L"查找游戏启动器");
  EXPECT_EQ(calls[1].name, "on_download_failed");
  EXPECT_EQ(calls[1].text, L"未找到此启动器，无法继续安装");
  std::vector<std::wstring> lines = log.Lines();
  // One entry of time and source only.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].back(), L']') << lines[0];
}

// A successful run replaces the root set before it, and a later run that finds nothing fails but
// leaves that root in place.
TEST_F(GameLocatorTest, FoundRootIsKeptForTheRun) {
  CTestLog log(L"locator-found");
  const std::wstring launcher = MakeLauncher(driveK_, L"Wemade");
  ASSERT_TRUE(WriteRegistration(launcher, RegistryView::Only32));
  SetGameRoot(L"earlier");
  std::vector<TakenCall> calls = RunCoordinator();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].text, L"查找游戏启动器");
  EXPECT_EQ(GameRoot(), driveK_ / L"Wemade\\MirM\\");

  // With the registration and the folder gone, nothing leads to the game in the second run.
  DeleteRegistration();
  DeleteTree(driveK_ / L"Wemade");
  calls = RunCoordinator();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].text, L"未找到此启动器，无法继续安装");
  EXPECT_EQ(GameRoot(), driveK_ / L"Wemade\\MirM\\");
}

}  // namespace
