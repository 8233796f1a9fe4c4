/*
 * Wraps Win32 file and shell calls so each failure comes back as a return value: creating folders,
 * testing paths, reading whole files within a size cap, replacing files, deleting trees and
 * resolving shortcuts. A file being written goes to PartPathOf(final) first, and MoveIntoPlace
 * then either puts it at the final path or deletes it. ReadWholeFile reads through ReadFileUpTo
 * with a fixed cap.
 */
#include "support/FileSystem.h"

#include <windows.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "support/ScopedHandles.h"

namespace {

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, including the directory
  // bit, so it is ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring PartPathOf(const std::wstring& finalPath) { return finalPath + L".orvane-part"; }

bool MoveIntoPlace(const std::wstring& from, const std::wstring& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // DeleteFileW may overwrite the last error, so the move's error is saved and put back for the
  // caller.
  const DWORD error = GetLastError();
  DeleteFileW(from.c_str());
  SetLastError(error);
  return false;
}

bool CreateDirectoryTree(const std::wstring& path) {
  if (IsFolder(path)) return true;
  // Recurses from the innermost missing folder outward: for "C:\a\b" with neither folder present,
  // "C:\a" is made first, then "C:\a\b". A path with no separator succeeds only if it is already a
  // folder.
  size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return false;
  std::wstring parent = path.substr(0, separator);
  if (!parent.empty() && !IsFolder(parent) && !CreateDirectoryTree(parent)) return false;
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  // Another thread may have made it in the meantime; a file of that name is not a folder.
  return GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(path);
}

bool FileExists(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Mode 0 tests only that the path exists.
bool FileAccessible(const std::wstring& path) { return _waccess(path.c_str(), 0) == 0; }

FileRead ReadFileUpTo(const std::wstring& path, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  CScopedHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    OutputDebugStringW((path + L"文件打开失败\n").c_str());
    return FileRead::Unreadable;
  }
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.Get(), &size)) return FileRead::Unreadable;
  // The size is checked before anything is allocated. A 0-byte file skips the loop and returns
  // Read with empty bytes.
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) return FileRead::TooLarge;
  try {
    // A failed allocation throws here and is reported as Unreadable.
    bytes.resize(static_cast<size_t>(size.QuadPart));
  } catch (...) {
    return FileRead::Unreadable;
  }
  size_t total = 0;
  while (total < bytes.size()) {
    DWORD read = 0;
    // A read of 0 bytes before the expected size is reached means the file ended early.
    if (!ReadFile(file.Get(), &bytes[total], static_cast<DWORD>(bytes.size() - total), &read, nullptr) || read == 0) {
      // A file that shrank or cannot be read is not taken in part.
      OutputDebugStringW(L"文件读写异常\n");
      bytes.clear();
      return FileRead::Unreadable;
    }
    total += read;
  }
  return FileRead::Read;
}

std::string ReadWholeFile(const std::wstring& path) {
  std::string bytes;
  // A file over this cap, or one that cannot be read, gives an empty string. Otherwise the bytes
  // are cut at the first zero byte: "ab\0cd" gives "ab", and with no zero byte find returns npos,
  // so everything is kept.
  if (ReadFileUpTo(path, 0x7FFFFFF0, bytes) != FileRead::Read) return std::string();
  return bytes.substr(0, bytes.find('\0'));
}

int DeleteTree(const std::wstring& path) {
  std::wstring list = path;
  // pFrom is a list of names ended by an extra terminator; the two appended zeros, plus the one
  // from c_str, close both the name and the list.
  list.append(2, L'\0');
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = list.c_str();
  // The flags suppress progress, confirmation and error dialogs. FOF_ALLOWUNDO is not set, so
  // nothing goes to the recycle bin.
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
  return SHFileOperationW(&operation);
}

bool ShortcutTarget(const std::wstring& lnkPath, std::wstring& out) {
  CComPtrOwner<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.Receive())))) {
    return false;
  }
  CComPtrOwner<IPersistFile> file;
  if (FAILED(link.Get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Receive())))) return false;
  if (FAILED(file.Get()->Load(lnkPath.c_str(), STGM_READ))) return false;
  wchar_t target[MAX_PATH] = {};
  // SLGP_SHORTPATH asks for the short form of the target path, within MAX_PATH characters.
  if (FAILED(link.Get()->GetPath(target, MAX_PATH, nullptr, SLGP_SHORTPATH))) return false;
  out = target;
  return true;
}
