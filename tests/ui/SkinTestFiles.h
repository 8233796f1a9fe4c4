/*
 * Reads and writes whole files through Win32 handles and uses them to load the build's packed skin
 * archive as the toolkit's only skin source. ScratchFolder owns one temporary folder per name and
 * process, and removes the files written through it and then the folder. ZipBuilder assembles a
 * zip archive in memory: each add appends an entry and its directory record, and finish joins them
 * with the closing record.
 */
#pragma once
// Files for the skin tests: the packed skin archive and skin sources from the
// build, scratch folders, and small zip archives made on the spot.
#include <windows.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/WinePath.h"
#include "ui/SkinResources.h"

using Bytes = std::vector<unsigned char>;

// bytes is cleared first and holds the file only when true is returned; an empty file gives true
// with no bytes.
inline bool ReadWholeFile(const std::wstring& path, Bytes& bytes) {
  bytes.clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  DWORD read = 0;
  bool ok = GetFileSizeEx(file, &size) != 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    // The file must arrive whole in one ReadFile call; an empty file skips the call.
    ok = bytes.empty() ||
         (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
  }
  CloseHandle(file);
  return ok;
}

inline bool WriteWholeFile(const std::wstring& path, const Bytes& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // CREATE_ALWAYS has replaced any old file, so an empty vector still leaves a zero-length file
  // and counts as success.
  const bool ok =
      bytes.empty() ||
      (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
  CloseHandle(file);
  return ok;
}

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The archive the build packs from skin/.
inline Bytes PackedSkinArchive() {
  Bytes bytes;
  // A failed read leaves bytes empty, which RegisterPackedSkinArchive takes to mean there is no
  // packed archive.
  ReadWholeFile(WinePath("ORVANE_BUILD_DIR", L"skin.zip"), bytes);
  return bytes;
}

// Reads the packed skin archive into archive (which must outlive its use)
// and makes it the only skin source; false when the build has not packed it.
inline bool RegisterPackedSkinArchive(Bytes& archive) {
  archive = PackedSkinArchive();
  if (archive.empty()) return false;
  // Earlier sources are dropped before the archive is set.
  ui::reset_skin_sources();
  ui::set_skin_archive(archive.data(), archive.size());
  return true;
}

// A fresh folder under the temporary folder, removed with its files.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"orvane-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchFolder() {
    // Only files written through write are deleted, and RemoveDirectoryW removes only an empty
    // folder, so anything else placed there keeps the folder on disk.
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    RemoveDirectoryW(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // Returns the path whether or not the write succeeded.
  std::wstring write(const std::wstring& name, const Bytes& bytes) {
    files_.push_back(path_ + name);
    WriteWholeFile(files_.back(), bytes);
    return files_.back();
  }

 private:
  std::wstring path_;
  std::vector<std::wstring> files_;
};

// Writes a standard zip archive, each entry stored or deflated.
class ZipBuilder {
 public:
  void add(const std::string& name, const Bytes& data, bool deflate) {
    Bytes packed = deflate ? Deflate(data) : data;
    // The checksum covers the original data, not the packed bytes; crc32(0, nullptr, 0) yields
    // zlib's starting value.
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), data.data(), data.size()));
    // Taken before anything is appended, this is where the entry's 30-byte local header starts:
    // after an entry named "a" with 3 stored bytes, the next offset is 30 + 1 + 3 = 34.
    const uint32_t offset = static_cast<uint32_t>(bytes_.size());
    const uint16_t method = deflate ? 8 : 0;
    Put32(bytes_, 0x04034b50);
    Put16(bytes_, 20);
    Put16(bytes_, 0);
    Put16(bytes_, method);
    Put32(bytes_, 0);
    Put32(bytes_, crc);
    Put32(bytes_, static_cast<uint32_t>(packed.size()));
    Put32(bytes_, static_cast<uint32_t>(data.size()));
    Put16(bytes_, static_cast<uint16_t>(name.size()));
    Put16(bytes_, 0);
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    bytes_.insert(bytes_.end(), packed.begin(), packed.end());

    Put32(directory_, 0x02014b50);
    Put16(directory_, 20);
    Put16(directory_, 20);
    Put16(directory_, 0);
    Put16(directory_, method);
    Put32(directory_, 0);
    Put32(directory_, crc);
    Put32(directory_, static_cast<uint32_t>(packed.size()));
    Put32(directory_, static_cast<uint32_t>(data.size()));
    Put16(directory_, static_cast<uint16_t>(name.size()));
    Put16(directory_, 0);
    Put16(directory_, 0);
    Put16(directory_, 0);
    Put16(directory_, 0);
    Put32(directory_, 0);
    Put32(directory_, offset);
    directory_.insert(directory_.end(), name.begin(), name.end());
    ++count_;
  }

  // Works on a copy, so it can be called again after more adds; the directory offset equals the
  // length of all entry data because the directory follows that data directly.
  Bytes finish() const {
    Bytes archive = bytes_;
    archive.insert(archive.end(), directory_.begin(), directory_.end());
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, count_);
    Put16(archive, count_);
    Put32(archive, static_cast<uint32_t>(directory_.size()));
    Put32(archive, static_cast<uint32_t>(bytes_.size()));
    Put16(archive, 0);
    return archive;
  }

 private:
  // Little-endian: 0x1234 becomes 0x34, 0x12; Put32 writes its low half first.
  static void Put16(Bytes& out, uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
  }
  static void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
  }
  static Bytes Deflate(const Bytes& data) {
    z_stream stream{};
    // A negative window size makes zlib write raw deflate data without its own header, which is
    // the form a zip entry holds.
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
  }

  Bytes bytes_;
  Bytes directory_;
  uint16_t count_ = 0;
};
