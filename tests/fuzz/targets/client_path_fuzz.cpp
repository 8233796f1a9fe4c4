// The check of a listed name before it is written under client\, and the
// URL path and form encodings. Wide text: the name comes as UTF-8 bytes, as
// in the list, and goes through the program's own Utf8ToWide, which the
// native build gives the seam's conversion (UTF-16 code units in a 32-bit
// wchar_t, U+FFFD for malformed bytes), so the check sees the units it sees
// on Windows.
//
// Invariants: an accepted name, joined to client\ and normalised as Windows
// normalises a path, is unchanged (so it stays inside and names the file
// that was fetched), and no segment of it names a device; both encodings
// keep unreserved characters, write every other byte as %XX, and decode back
// to the text; an accepted name's URL has its segments and none that climbs.
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "support/Text.h"
#include "workers/ClientPath.h"

namespace {

const std::wstring kClientRoot = L"C:\\Games\\MirM\\client\\";

std::vector<std::wstring> Segments(const std::wstring& path) {
  std::vector<std::wstring> segments(1);
  for (wchar_t c : path) {
    if (c == L'\\' || c == L'/') {
      segments.emplace_back();
    } else {
      segments.back() += c;
    }
  }
  return segments;
}

// What Windows makes of a full path before it opens it: "/" as "\", empty
// and "." segments dropped, ".." taking the segment before it, trailing dots
// and blanks dropped; a character no name may hold makes it no path at all.
std::wstring WindowsFullPath(const std::wstring& path) {
  std::vector<std::wstring> kept;
  for (std::wstring segment : Segments(path.substr(3))) {
    for (wchar_t c : segment) {
      if (c < 0x20 || std::wcschr(L"<>:\"|?*", c)) return L"";
    }
    if (segment == L"..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    segment.erase(segment.find_last_not_of(L". ") + 1);
    if (!segment.empty()) kept.push_back(segment);
  }
  std::wstring full = path.substr(0, 3);
  for (const std::wstring& segment : kept) full += segment + L"\\";
  if (!kept.empty()) full.pop_back();
  return full;
}

// Windows' device names: the segment up to its first dot, trailing blanks
// dropped, in any letter case.
bool NamesDevice(const std::wstring& segment) {
  std::wstring base = segment.substr(0, segment.find(L'.'));
  base.erase(base.find_last_not_of(L' ') + 1);
  for (wchar_t& c : base) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" || base == L"CONOUT$") {
    return true;
  }
  for (const wchar_t* port : {L"COM", L"LPT"}) {
    for (const wchar_t* digit :
         {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"\u00B9", L"\u00B2", L"\u00B3"}) {
      if (base == std::wstring(port) + digit) return true;
    }
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsUnreserved(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

bool KeptInPath(unsigned char c) { return IsUnreserved(c) || c == '/'; }

// The form keeps fewer: no "~"; a blank is "+", read here as a blank.
bool KeptInForm(unsigned char c) { return (IsUnreserved(c) && c != '~') || c == ' '; }

// Decodes an encoding in which the bytes kept stand for themselves; false
// when it holds anything but those and "%" with an upper-case pair for a
// byte not kept.
bool DecodeStrictly(const std::string& encoded, bool (*kept)(unsigned char), std::string& decoded) {
  decoded.clear();
  for (size_t i = 0; i < encoded.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(encoded[i]);
    if (c != '%') {
      if (!kept(c)) return false;
      decoded += static_cast<char>(c);
      continue;
    }
    if (encoded.size() - i < 3 || HexValue(encoded[i + 1]) < 0 || HexValue(encoded[i + 2]) < 0) return false;
    const auto byte = static_cast<unsigned char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
    if (kept(byte)) return false;
    decoded += static_cast<char>(byte);
    i += 2;
  }
  return true;
}

void CheckEncodings(const std::string& name) {
  const std::string slashed = ReplaceAll(name, "\\", "/");
  std::string decoded;
  FUZZ_CHECK(DecodeStrictly(UrlPathEncode(slashed), KeptInPath, decoded) && decoded == slashed,
             "the URL path does not decode to the name");
  std::string form = UrlEncode(name);
  FUZZ_CHECK(form.find(' ') == std::string::npos, "a blank left in a form value");
  for (char& c : form) {
    if (c == '+') c = ' ';
  }
  FUZZ_CHECK(DecodeStrictly(form, KeptInForm, decoded) && decoded == name,
             "the form value does not decode to the text");
}

void CheckAccepted(const std::string& name, const std::wstring& relative) {
  FUZZ_CHECK(name.find('\0') == std::string::npos, "a name with a zero byte was accepted");
  std::wstring joined = kClientRoot + relative;
  for (wchar_t& c : joined) {
    if (c == L'/') c = L'\\';
  }
  FUZZ_CHECK(WindowsFullPath(joined) == joined, "an accepted name changes when Windows opens it");
  const std::vector<std::wstring> segments = Segments(relative);
  for (const std::wstring& segment : segments) FUZZ_CHECK(!NamesDevice(segment), "an accepted name opens a device");
  const std::string url = UrlPathEncode(ReplaceAll(name, "\\", "/"));
  size_t urlSegments = 1;
  size_t start = 0;
  for (size_t end = 0; end <= url.size(); ++end) {
    if (end < url.size() && url[end] != '/') continue;
    const std::string segment = url.substr(start, end - start);
    FUZZ_CHECK(!segment.empty() && segment != "." && segment != "..", "an accepted name's URL climbs or is empty");
    urlSegments += end < url.size();
    start = end + 1;
  }
  FUZZ_CHECK(urlSegments == segments.size(), "the URL's segments are not the name's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  std::wstring relative;
  const bool accepted = ClientRelativePath(name, relative);
  FUZZ_CHECK(relative == Utf8ToWide(name), "the relative path is not the name's wide form");
  for (wchar_t c : relative) FUZZ_CHECK(c >= 0 && c <= 0xFFFF, "a wide character outside UTF-16");
  if (accepted) CheckAccepted(name, relative);
  CheckEncodings(name);
  return 0;
}
