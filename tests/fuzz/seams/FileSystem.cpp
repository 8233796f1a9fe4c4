// The one file-system helper the list reader names, for its native build;
// the others (folders, the shell, shortcuts) are Windows-only. Reads through
// the same file seam as every other reader.
#include "support/FileSystem.h"

#include <windows.h>

#include "support/ScopedHandles.h"

FileRead ReadFileUpTo(const std::wstring& path, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  CScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file.Valid() || !GetFileSizeEx(file.Get(), &size)) return FileRead::Unreadable;
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) return FileRead::TooLarge;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  for (size_t total = 0; total < bytes.size();) {
    DWORD read = 0;
    if (!ReadFile(file.Get(), &bytes[total], static_cast<DWORD>(bytes.size() - total), &read, nullptr) || read == 0) {
      bytes.clear();
      return FileRead::Unreadable;
    }
    total += read;
  }
  return FileRead::Read;
}
