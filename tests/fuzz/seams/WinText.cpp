// Text conversion as Windows does it, for the readers' native build. Wide
// text is UTF-16 code units in wchar_t. What may differ from a given Windows
// version: how many U+FFFD stand for one malformed UTF-8 sequence (here one
// per maximal subpart, as Unicode recommends), the system code page (here
// 936, the Chinese one, through glibc's table, with "?" for bytes it cannot
// map), and the upper-case table of the ordinal comparison (glibc's C.UTF-8).
#include <windows.h>

#include <errno.h>
#include <iconv.h>
#include <locale.h>

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Appends one code point as UTF-16: a single unit below 0x10000, otherwise a surrogate pair.
// Example: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and then 0xDE00.
void AppendCodePoint(std::u16string& out, uint32_t point) {
  if (point < 0x10000) {
    out.push_back(static_cast<char16_t>(point));
  } else {
    point -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
  }
}

std::u16string FromUtf8(const unsigned char* text, size_t size) {
  std::u16string out;
  size_t at = 0;
  while (at < size) {
    const unsigned char lead = text[at++];
    int more = 0;
    // low and high bound the next continuation byte. The lead bytes E0, ED, F0 and F4 narrow the
    // first one, so overlong forms, surrogates and points past U+10FFFF cannot be built, and the
    // loop resets the bounds to 80-BF after the first byte.
    unsigned char low = 0x80, high = 0xBF;
    uint32_t point = lead;
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, point = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, point = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      // C0, C1, F5-FF and lone continuation bytes each give one U+FFFD.
      out.push_back(kReplacement);
      continue;
    }
    bool whole = true;
    for (int i = 0; i < more; ++i, low = 0x80, high = 0xBF) {
      // A bad or missing continuation byte is not consumed, so it starts the next sequence, and
      // the bytes taken so far give one U+FFFD. Example: E2 82 41 yields U+FFFD and then 'A'.
      if (at == size || text[at] < low || text[at] > high) {
        whole = false;
        break;
      }
      point = (point << 6) | (text[at++] & 0x3F);
    }
    if (whole) {
      AppendCodePoint(out, point);
    } else {
      out.push_back(kReplacement);
    }
  }
  return out;
}

std::u16string FromCodePage936(const char* text, size_t size) {
  // The converter is opened once per thread; when iconv lacks CP936, every conversion yields empty
  // text.
  thread_local iconv_t converter = iconv_open("UTF-16LE", "CP936");
  std::u16string out;
  if (converter == reinterpret_cast<iconv_t>(-1)) return out;
  // Resets the shift state left by the previous call.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text);
  size_t left = size;
  while (left > 0) {
    char16_t units[64];
    char* next = reinterpret_cast<char*>(units);
    size_t room = sizeof units;
    const size_t done = iconv(converter, &in, &left, &next, &room);
    out.append(units, static_cast<size_t>(reinterpret_cast<char16_t*>(next) - units));
    // E2BIG only means units is full: what was converted is appended and the loop continues. Any
    // other failure, a sequence it cannot convert or one that ends early, writes '?', skips one
    // byte and resets the state.
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back(u'?');
      ++in;
      --left;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string ToUtf8(const wchar_t* wide, size_t units) {
  std::string out;
  for (size_t i = 0; i < units; ++i) {
    uint32_t point = static_cast<uint32_t>(wide[i]);
    // A high surrogate followed by a low one joins into one code point. A lone surrogate becomes
    // U+FFFD, and so does any value above 0xFFFF, which a 32-bit wchar_t can hold but UTF-16
    // cannot.
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < units && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (static_cast<uint32_t>(wide[++i]) - 0xDC00);
    } else if ((point >= 0xD800 && point <= 0xDFFF) || point > 0xFFFF) {
      point = kReplacement;
    }
    // Example: U+00E9 is below 0x800, so it is written as C3 A9.
    if (point < 0x80) {
      out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (point >> 6)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (point >> 12)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (point >> 18)));
      out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
  return out;
}

// Windows' convention for both directions: a count of -1 takes the zero
// terminator along, a room of 0 asks for the size, too little room fails.
template <typename Unit, typename Out>
int Deliver(const std::basic_string<Unit>& converted, Out* out, int room) {
  // The result is counted in units of the target; a size beyond int fails instead of overflowing
  // the returned count.
  if (converted.size() > INT32_MAX) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  const int size = static_cast<int>(converted.size());
  if (room == 0) return size;
  if (room < size) return SetLastError(ERROR_INSUFFICIENT_BUFFER), 0;
  for (int i = 0; i < size; ++i) out[i] = static_cast<Out>(converted[static_cast<size_t>(i)]);
  return size;
}

wchar_t UpperUnit(wchar_t unit) {
  static const locale_t kUnicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // Surrogates come back unchanged, and so does any letter whose upper case lies outside the BMP,
  // so one unit always maps to one unit.
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  const wint_t upper = kUnicode ? towupper_l(static_cast<wint_t>(unit), kUnicode) : std::towupper(unit);
  return upper <= 0xFFFF ? static_cast<wchar_t>(upper) : unit;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int bytes, wchar_t* wide, int units) {
  if (!text || bytes == 0 || bytes < -1 || units < 0 || (units > 0 && !wide)) {
    return SetLastError(ERROR_INVALID_PARAMETER), 0;
  }
  // With -1 the terminator is converted too and is counted in the result; an explicit count
  // converts exactly those bytes, zeros included.
  const size_t size = bytes == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<size_t>(bytes);
  std::u16string converted;
  if (codePage == CP_UTF8) {
    converted = FromUtf8(reinterpret_cast<const unsigned char*>(text), size);
  } else if (codePage == CP_ACP) {
    converted = FromCodePage936(text, size);
  } else {
    return SetLastError(ERROR_INVALID_PARAMETER), 0;
  }
  return Deliver(converted, wide, units);
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* wide, int units, char* text, int bytes,
                        const char* defaultChar, BOOL* usedDefault) {
  // Only UTF-8 output without a default character is served; anything else fails as an invalid
  // parameter.
  if (codePage != CP_UTF8 || defaultChar || usedDefault || !wide || units == 0 || units < -1 || bytes < 0 ||
      (bytes > 0 && !text)) {
    return SetLastError(ERROR_INVALID_PARAMETER), 0;
  }
  const size_t size = units == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(units);
  return Deliver(ToUtf8(wide, size), text, bytes);
}

int CompareStringOrdinal(const wchar_t* a, int aLength, const wchar_t* b, int bLength, BOOL ignoreCase) {
  if (!a || !b || aLength < -1 || bLength < -1) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  const size_t aSize = aLength == -1 ? std::wcslen(a) : static_cast<size_t>(aLength);
  const size_t bSize = bLength == -1 ? std::wcslen(b) : static_cast<size_t>(bLength);
  // Units are compared as numbers, after UpperUnit when case is ignored; on a common prefix the
  // shorter string sorts first. Example: "ab" against "ABC" with case ignored matches for two
  // units and then returns less.
  for (size_t i = 0; i < aSize && i < bSize; ++i) {
    const wchar_t x = ignoreCase ? UpperUnit(a[i]) : a[i];
    const wchar_t y = ignoreCase ? UpperUnit(b[i]) : b[i];
    if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
  }
  if (aSize == bSize) return CSTR_EQUAL;
  return aSize < bSize ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}
