/*
 * Finds the game's install root and keeps it in a guarded global that other threads read through
 * GameRoot. LocateGameRoot tries three sources in order: the launcher's App Paths registry entry,
 * a MirM shortcut on the user's desktop or else the all-users desktop, and a scan of every drive.
 * The scan looks for a "Wemade" folder at a drive root or one level below it that contains a MirM
 * folder. The first two sources give the folder two levels above the launcher file.
 */
#include "workers/GameLocator.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <list>
#include <vector>

#include "support/ComApartment.h"
#include "support/FileSystem.h"
#include "support/GuardedValue.h"
#include "support/Registry.h"
#include "workers/FolderLister.h"

namespace {

// Guarded because the locator thread sets it while the download workers read it.
CGuardedValue<std::wstring> g_gameRoot;

const wchar_t kLauncherKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MirMLauncher.exe";
const wchar_t kShortcutName[] = L"\\MirM.lnk";
const wchar_t kScannedFolder[] = L"Wemade";
const wchar_t kGameFolder[] = L"\\MirM\\";

std::wstring SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::wstring();
  return path;
}

bool IsScannedFolder(const std::wstring& name) { return _wcsicmp(name.c_str(), kScannedFolder) == 0; }

// Drive roots without their trailing backslash ("C:"), in the system's order.
std::vector<std::wstring> DriveRoots() {
  std::vector<std::wstring> roots;
  wchar_t buffer[512] = {};
  DWORD length = GetLogicalDriveStringsW(ARRAYSIZE(buffer) - 1, buffer);
  // A length at or over the buffer's size means the strings did not fit, so no drives are reported
  // rather than a cut list.
  if (length == 0 || length >= ARRAYSIZE(buffer)) return roots;
  // The buffer holds zero-terminated strings and ends with an empty one.
  for (const wchar_t* drive = buffer; *drive; drive += wcslen(drive) + 1) {
    std::wstring root = drive;
    if (!root.empty() && root.back() == L'\\') root.pop_back();
    roots.push_back(root);
  }
  return roots;
}

std::wstring RegisteredRoot() {
  std::wstring launcher;
  RegistryRead(HKEY_LOCAL_MACHINE, kLauncherKey, L"", REG_SZ, launcher);
  if (launcher.empty()) return std::wstring();
  std::wstring root = RootAboveLauncher(launcher);
  // A quoted registration keeps its opening quote up to here; the closing
  // one went with the file name.
  if (root.find(L'"') != std::wstring::npos) root.erase(0, 1);
  return root;
}

std::wstring ShortcutRoot() {
  std::wstring shortcut = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + kShortcutName;
  if (!FileExists(shortcut)) shortcut = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + kShortcutName;
  CComApartment apartment;
  std::wstring target;
  if (!ShortcutTarget(shortcut, target)) return std::wstring();
  return RootAboveLauncher(target);
}

}  // namespace

std::wstring GameRoot() { return g_gameRoot.Get(); }

void SetGameRoot(const std::wstring& root) { g_gameRoot.Set(root); }

// Example: "D:\Games\MirM\Launcher.exe" gives "D:\Games\", with the trailing separator kept; a
// path with fewer than two separators gives empty.
std::wstring RootAboveLauncher(const std::wstring& launcherPath) {
  size_t fileSeparator = launcherPath.find_last_of(L"\\/");
  if (fileSeparator == std::wstring::npos || fileSeparator == 0) return std::wstring();
  size_t folderSeparator = launcherPath.find_last_of(L"\\/", fileSeparator - 1);
  if (folderSeparator == std::wstring::npos) return std::wstring();
  return launcherPath.substr(0, folderSeparator + 1);
}

std::wstring LocateGameRoot() {
  std::wstring root = RegisteredRoot();
  if (root.empty()) root = ShortcutRoot();
  if (root.empty()) root = ScanDrivesForGame();
  return root;
}

std::wstring ScanDrivesForGame() {
  // Each new candidate goes to the front: the last found is tried first.
  std::list<std::wstring> candidates;
  std::vector<std::wstring> levelOne;
  // A scan of large or slow drives is the locator's one long step: every
  // listing gives way to the stop request.
  CFolderLister lister;
  std::vector<std::wstring> names;
  for (const std::wstring& drive : DriveRoots()) {
    // A stop request ends the scan with no root, even when candidates were already found.
    if (!lister.List(drive, names)) return std::wstring();
    for (const std::wstring& name : names) {
      if (IsScannedFolder(name)) {
        candidates.push_front(drive + L"\\" + name);
      } else {
        levelOne.push_back(drive + L"\\" + name);
      }
    }
  }
  for (const std::wstring& folder : levelOne) {
    if (!lister.List(folder, names)) return std::wstring();
    for (const std::wstring& name : names) {
      if (IsScannedFolder(name)) candidates.push_front(folder + L"\\" + name);
    }
  }
  // Because of push_front, second-level candidates are tried before drive-root ones, and within
  // each group the later-found come first.
  for (const std::wstring& candidate : candidates) {
    if (FileExists(candidate + kGameFolder)) return candidate + kGameFolder;
  }
  return std::wstring();
}
