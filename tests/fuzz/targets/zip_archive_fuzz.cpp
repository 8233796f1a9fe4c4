// The zip reader over archive bytes in memory, as the skin archive is read.
// Wide text: entry names go through the seam's conversion (UTF-8 when the
// entry says so, else code page 936) into UTF-16 code units, and the lookup
// compares them with the seam's ordinal comparison, whose upper-case table is
// glibc's rather than Windows' (the same for ASCII, which skin names are).
//
// Invariants: an archive that does not open says BadArchive; an entry whose
// name is in lookup form is found at its index or an earlier one of the same
// name; extracting into the entry's size, or more, gives the same result and
// bytes; a buffer one byte short is never Ok, nor is none at all for an
// entry that holds bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ui/ZipArchive.h"

namespace {

// The skin loaders take nothing larger (ui/SkinResources.h).
constexpr uint64_t kLargestExtracted = 4 * 1024 * 1024;

std::wstring AsciiUpper(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

void CheckLookup(const ui::CZipArchive& zip, size_t index) {
  const std::wstring& name = zip.entry(index).name;
  for (wchar_t c : name) FUZZ_CHECK(c >= 0 && c <= 0xFFFF, "a name character outside UTF-16");
  if (name.empty() || ui::normalize_zip_name(name) != name) return;
  for (const std::wstring& wanted : {name, AsciiUpper(name)}) {
    const int found = zip.find(wanted);
    FUZZ_CHECK(found >= 0 && static_cast<size_t>(found) <= index, "an entry's own name does not find it");
  }
}

void CheckExtract(const ui::CZipArchive& zip, size_t index) {
  const ui::ZipEntry& entry = zip.entry(index);
  if (entry.size > kLargestExtracted) return;
  const size_t size = static_cast<size_t>(entry.size);
  std::vector<unsigned char> exact(size), roomy(size + 7, 0xA5);
  const ui::ZipResult result = zip.extract(index, exact.data(), exact.size());
  FUZZ_CHECK(zip.extract(index, roomy.data(), roomy.size()) == result, "a larger buffer changed the result");
  if (result == ui::ZipResult::Ok) {
    FUZZ_CHECK(size == 0 || std::memcmp(exact.data(), roomy.data(), size) == 0, "a larger buffer changed the bytes");
  }
  if (size > 0) {
    std::vector<unsigned char> shorter(size - 1);
    FUZZ_CHECK(zip.extract(index, shorter.data(), shorter.size()) != ui::ZipResult::Ok, "a short buffer held it all");
    FUZZ_CHECK(zip.extract(index, nullptr, 0) != ui::ZipResult::Ok, "no buffer held it all");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::ZipResult result = ui::ZipResult::Ok;
  const auto zip = ui::CZipArchive::open_memory(data, size, nullptr, &result);
  if (!zip) {
    FUZZ_CHECK(result == ui::ZipResult::BadArchive, "an archive failed to open for another reason");
    return 0;
  }
  FUZZ_CHECK(result == ui::ZipResult::Ok, "an open archive did not say Ok");
  for (size_t i = 0; i < zip->entry_count(); ++i) {
    CheckLookup(*zip, i);
    CheckExtract(*zip, i);
  }
  FUZZ_CHECK(zip->extract(zip->entry_count(), nullptr, 0) == ui::ZipResult::NotFound, "extracted past the entries");
  return 0;
}
