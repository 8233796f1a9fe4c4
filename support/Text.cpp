/*
 * Converts narrow text (ANSI or UTF-8) to and from UTF-16 with the Windows code-page calls, and
 * provides byte-level helpers for replacing, ASCII case mapping and percent-encoding. Both URL
 * encoders go through one PercentEncode, differing only in the keep predicate each passes.
 */
#include "support/Text.h"

#include <windows.h>

namespace {

// The conversions stop at the first zero character, as a C string would.
std::wstring NarrowToWide(UINT codePage, const std::string& text) {
  // Passing -1 makes the count include the terminating zero, so "ab" gives 3; zero or less means
  // the text cannot be converted.
  int length = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.c_str(), -1, &result[0], length);
  // Drops the terminator the second call wrote, leaving "ab" at 2 characters.
  result.resize(static_cast<size_t>(length - 1));
  return result;
}

bool IsUnreserved(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Every byte kept, or (for the form's blank) replaced, where keep says so;
// the others as "%" and two upper-case hex digits.
template <typename Keep>
std::string PercentEncode(const std::string& text, Keep keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  // Worst case: every byte becomes three characters.
  result.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (keep(c)) {
      result += static_cast<char>(c);
    } else {
      result += '%';
      // High nibble first, then low, so byte 0x2F becomes "%2F".
      result += kHex[c >> 4];
      result += kHex[c & 0x0F];
    }
  }
  return result;
}

}  // namespace

std::wstring AnsiToWide(const std::string& text) { return NarrowToWide(CP_ACP, text); }

std::wstring Utf8ToWide(const std::string& text) { return NarrowToWide(CP_UTF8, text); }

std::string WideToUtf8(const std::wstring& text) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string result(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], length, nullptr, nullptr);
  result.resize(static_cast<size_t>(length - 1));
  return result;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string result = text;
  if (from == to || from.empty()) return result;
  size_t position = result.find(from);
  while (position != std::string::npos) {
    result.replace(position, from.size(), to);
    // The search resumes past the inserted text, so a replacement containing from is not replaced
    // again; replacing "a" with "aa" in "aa" gives "aaaa".
    position = result.find(from, position + to.size());
  }
  return result;
}

std::string ConvertCase(bool toUpper, const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (toUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!toUpper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string UrlEncode(const std::string& text) {
  // "~" is encoded here, unlike in paths. The blank is kept only so the loop below can turn it
  // into "+", while a literal "+" byte becomes "%2B" and cannot be misread as a blank.
  std::string encoded = PercentEncode(text, [](unsigned char c) { return (IsUnreserved(c) && c != '~') || c == ' '; });
  for (char& c : encoded) {
    if (c == ' ') c = '+';
  }
  return encoded;
}

std::string UrlPathEncode(const std::string& path) {
  return PercentEncode(path, [](unsigned char c) { return IsUnreserved(c) || c == '/'; });
}
