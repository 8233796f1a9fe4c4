/*
 * Turns skin attribute text into colours, integers, rectangles, sizes and booleans. Every parser
 * reads as much as it can and leaves unparsed parts at 0 instead of reporting an error.
 */
#include "ui/AttributeValues.h"

#include <cwchar>

namespace ui {

DWORD parse_color(const std::wstring& text) {
  const wchar_t* start = text.c_str();
  // A leading '#' is optional and the rest is read as hexadecimal, so "#FF102030" and "FF102030"
  // both give 0xFF102030. Text with no hex digits gives 0.
  if (*start == L'#') ++start;
  return static_cast<DWORD>(std::wcstoul(start, nullptr, 16));
}

// Reads up to count decimal numbers separated by exactly one character of any kind, and returns
// how many were read. Values not read stay 0.
int parse_int_list(const std::wstring& text, int* values, int count) {
  const wchar_t* cursor = text.c_str();
  int present = 0;
  for (int i = 0; i < count; ++i) values[i] = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      // For example "10, 20" gives 10 and 20, because wcstol skips the space after the comma.
      // "1,,3" stops after 1, because ",3" starts with no digit, and returns 1.
      if (*cursor == L'\0') break;
      ++cursor;  // the one separator character
    }
    wchar_t* end = nullptr;
    long value = std::wcstol(cursor, &end, 10);
    if (end == cursor) break;
    values[i] = static_cast<int>(value);
    cursor = end;
    ++present;
  }
  return present;
}

RECT parse_rect(const std::wstring& text) {
  int v[4];
  parse_int_list(text, v, 4);
  return RECT{v[0], v[1], v[2], v[3]};
}

SIZE parse_size(const std::wstring& text) {
  int v[2];
  parse_int_list(text, v, 2);
  return SIZE{v[0], v[1]};
}

int parse_int(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// Only the exact lower-case text "true" is true; "True" or "1" is false.
bool parse_bool(const std::wstring& text) { return text == L"true"; }

}  // namespace ui
