/*
 * Keeps the process-wide skin source state in one function-local static: module handles, a
 * resource folder, and an optional zip archive with its password and a cached open copy. The
 * archive is either a file in that folder or a caller's memory block. read_skin_file reads from
 * the folder while no archive name is set and from the archive otherwise, and gives a short error
 * text on failure. Changing the archive drops the cached copy, so the next read opens the new one.
 */
#include "ui/SkinResources.h"

#include <memory>

#include "ui/ZipArchive.h"

namespace ui {

namespace {

// set_skin_archive keeps at most this many password characters.
constexpr size_t kMaxPassword = 64;

struct Sources {
  HINSTANCE instance = nullptr;
  HINSTANCE resource_instance = nullptr;
  std::wstring folder;
  std::wstring archive_name;
  std::string password;
  const void* memory_bytes = nullptr;  // borrowed from the caller of set_skin_archive
  size_t memory_size = 0;
  // Opened on the first archive read while cache is true, and kept until the archive changes or
  // caching is turned off.
  std::unique_ptr<CZipArchive> cached;
  bool cache = true;
};

Sources& sources() {
  static Sources state;
  return state;
}

// Closes the handle on every return path of read_from_folder.
struct FileHandle {
  HANDLE handle;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

std::unique_ptr<CZipArchive> open_archive() {
  const Sources& state = sources();
  // An empty password is passed on as null.
  const char* password = state.password.empty() ? nullptr : state.password.c_str();
  if (state.archive_name == kMemoryArchiveName)
    return state.memory_bytes ? CZipArchive::open_memory(state.memory_bytes, state.memory_size, password) : nullptr;
  // The path is plain concatenation, so the folder string must carry its own trailing separator.
  return CZipArchive::open_file(state.folder + state.archive_name, password);
}

bool read_from_folder(const std::wstring& name, std::vector<unsigned char>& bytes, std::wstring& error) {
  const std::wstring path = sources().folder + name;
  FileHandle file{
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) {
    error = L"Error opening file";
    return false;
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.handle, &size)) {
    error = L"Could not read file";
    return false;
  }
  if (size.QuadPart == 0) {
    error = L"File is empty";
    return false;
  }
  if (size.QuadPart > static_cast<LONGLONG>(kMaxSkinFileSize)) {
    error = L"File too large";
    return false;
  }
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  // A short read counts as a failure, just as an error from ReadFile does.
  if (!ReadFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
    error = L"Could not read file";
    return false;
  }
  return true;
}

bool read_from_archive(const std::wstring& name, std::vector<unsigned char>& bytes, std::wstring& error) {
  Sources& state = sources();
  // An archive opened for this read only is closed again when it ends.
  std::unique_ptr<CZipArchive> opened;
  const CZipArchive* archive = nullptr;
  if (state.cache) {
    if (!state.cached) state.cached = open_archive();
    archive = state.cached.get();
  } else {
    opened = open_archive();
    archive = opened.get();
  }
  if (!archive) {
    error = L"Error opening zip file";
    return false;
  }
  // A negative index means the name is not in the archive's directory.
  const int index = archive->find(name);
  if (index < 0) {
    error = L"Could not find ziped file";
    return false;
  }
  const ZipEntry& entry = archive->entry(static_cast<size_t>(index));
  if (entry.size == 0) {
    error = L"File is empty";
    return false;
  }
  if (entry.size > kMaxSkinFileSize) {
    error = L"File too large";
    return false;
  }
  bytes.resize(entry.size);
  // The buffer holds exactly the size the directory gives, so more data
  // pending means a damaged entry, not a partial success.
  if (archive->extract(static_cast<size_t>(index), bytes.data(), bytes.size()) != ZipResult::Ok) {
    error = L"Could not unzip file";
    return false;
  }
  return true;
}

}  // namespace

void set_instance(HINSTANCE module) { sources().instance = module; }
HINSTANCE instance() { return sources().instance; }

void set_resource_instance(HINSTANCE module) { sources().resource_instance = module; }
HINSTANCE resource_instance() {
  const Sources& state = sources();
  // Without a separate resource module, the main instance serves resources.
  return state.resource_instance ? state.resource_instance : state.instance;
}

void set_resource_folder(const std::wstring& folder) { sources().folder = folder; }
const std::wstring& resource_folder() { return sources().folder; }

void set_archive_name(const std::wstring& name) {
  Sources& state = sources();
  // Dropping the cached archive first makes the next read open the newly named one.
  state.cached.reset();
  state.archive_name = name;
}
const std::wstring& archive_name() { return sources().archive_name; }

void set_cache_archive(bool cache) {
  Sources& state = sources();
  state.cache = cache;
  // Turning caching back on opens nothing here; the next archive read does.
  if (!cache) state.cached.reset();
}
bool cache_archive() { return sources().cache; }

void set_skin_archive(const void* bytes, size_t size, const char* password) {
  Sources& state = sources();
  state.password.clear();
  for (size_t i = 0; password && password[i] && i < kMaxPassword; ++i) state.password.push_back(password[i]);
  // With the memory archive already selected, only the password changes; the byte pointer, size
  // and cached archive stay as they were.
  if (state.archive_name == kMemoryArchiveName) return;
  state.cached.reset();
  state.archive_name = kMemoryArchiveName;
  state.memory_bytes = bytes;
  // Null bytes give size 0, and open_archive then returns null, so reads fail with "Error opening
  // zip file".
  state.memory_size = bytes ? size : 0;
  // With caching on, the archive is opened now and later reads reuse it.
  if (state.cache) state.cached = open_archive();
}

// Folder, module handles and the cache flag are kept; with the archive name cleared, reads go back
// to the folder.
void reset_skin_sources() {
  Sources& state = sources();
  state.cached.reset();
  state.archive_name.clear();
  state.password.clear();
  state.memory_bytes = nullptr;
  state.memory_size = 0;
}

bool read_skin_file(const std::wstring& name, std::vector<unsigned char>& bytes, std::wstring& error) {
  bytes.clear();
  error.clear();
  const bool read =
      sources().archive_name.empty() ? read_from_folder(name, bytes, error) : read_from_archive(name, bytes, error);
  // A read that fails after resizing leaves no partial data behind.
  if (!read) bytes.clear();
  return read;
}

}  // namespace ui
