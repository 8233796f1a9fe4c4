// Reading files as the readers do on Windows, over POSIX descriptors. The
// native build only ever reads: opening for anything else fails. Paths are
// the wide text of the caller, turned into UTF-8 for the file system.
#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <string>

namespace {

// Kept per thread, as Windows keeps the last error per thread; Fail and SetLastError write it, and
// GetLastError reads it.
thread_local DWORD t_lastError = 0;

// A HANDLE from CreateFileW is a heap OpenFile that owns one POSIX descriptor; CloseHandle closes
// the descriptor and frees the OpenFile.
struct OpenFile {
  int descriptor;
};

// Null and INVALID_HANDLE_VALUE both map to nullptr, so each entry point rejects them before
// touching a descriptor.
OpenFile* FileOf(HANDLE handle) {
  return handle && handle != INVALID_HANDLE_VALUE ? static_cast<OpenFile*>(handle) : nullptr;
}

BOOL Fail(DWORD error) {
  t_lastError = error;
  return FALSE;
}

std::string Utf8Path(const wchar_t* path) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path, -1, &text[0], size, nullptr, nullptr);
  // With a count of -1 the terminator is converted too and size includes it, so the string is cut
  // by one: L"a" gives size 2 and is kept as "a".
  text.resize(static_cast<size_t>(size - 1));
  return text;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
  if (!path || access != GENERIC_READ || disposition != OPEN_EXISTING) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const int descriptor = open(Utf8Path(path).c_str(), O_RDONLY | O_CLOEXEC);
  // Any failure of open, whatever errno says, is reported as ERROR_FILE_NOT_FOUND.
  if (descriptor < 0) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return new OpenFile{descriptor};
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD wanted, DWORD* read, void*) {
  OpenFile* file = FileOf(handle);
  if (!file || !read) return Fail(ERROR_INVALID_HANDLE);
  *read = 0;
  ssize_t got;
  // The read is retried when a signal interrupts it; a short count is returned as it is, and 0
  // means end of file.
  do {
    got = ::read(file->descriptor, buffer, wanted);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Fail(ERROR_READ_FAULT);
  *read = static_cast<DWORD>(got);
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  OpenFile* file = FileOf(handle);
  struct stat status {};
  if (!file || !size || fstat(file->descriptor, &status) != 0) return Fail(ERROR_INVALID_HANDLE);
  size->QuadPart = status.st_size;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD method) {
  OpenFile* file = FileOf(handle);
  // Only FILE_BEGIN is served; seeking past the end succeeds, and a later read then returns 0.
  if (!file || method != FILE_BEGIN) return Fail(ERROR_INVALID_PARAMETER);
  const off_t at = lseek(file->descriptor, distance.QuadPart, SEEK_SET);
  if (at < 0) return Fail(ERROR_INVALID_PARAMETER);
  if (position) position->QuadPart = at;
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  close(file->descriptor);
  delete file;
  return TRUE;
}
