#include "support/JsonSyntax.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/InputLimits.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A forward-only scanner over one text. Open arrays and objects are kept on
// an explicit stack instead of the call stack.
class CJsonScanner {
 public:
  CJsonScanner(const std::string& text, int maxDepth)
      : text_(text.data()), end_(text.data() + text.size()), maxDepth_(static_cast<size_t>(maxDepth)) {}

  bool Scan() {
    static const char kBom[] = "\xEF\xBB\xBF";
    if (end_ - text_ >= 3 && std::string(text_, 3) == kBom) text_ += 3;
    // A value is wanted at the start, after "[", after ":" and after a
    // comma; otherwise the innermost open array or object goes on or ends.
    bool valueWanted = true;
    while (true) {
      SkipSpace();
      if (valueWanted) {
        if (!Value(valueWanted)) return false;
      } else if (open_.empty()) {
        return text_ == end_;
      } else if (!AfterMember(valueWanted)) {
        return false;
      }
    }
  }

 private:
  void SkipSpace() {
    while (text_ != end_ && (*text_ == ' ' || *text_ == '\t' || *text_ == '\n' || *text_ == '\r')) ++text_;
  }

  bool Take(char c) {
    if (text_ == end_ || *text_ != c) return false;
    ++text_;
    return true;
  }

  bool Word(const char* word) {
    for (; *word; ++word) {
      if (!Take(*word)) return false;
    }
    return true;
  }

  // One value, or the opening of an array or object, whose members the
  // scan then reads; valueWanted says whether one is wanted next.
  bool Value(bool& valueWanted) {
    valueWanted = false;
    if (text_ == end_ || ++values_ > kMaxJsonValues) return false;
    switch (*text_) {
      case '{': return Open('}', valueWanted);
      case '[': return Open(']', valueWanted);
      case '"': return String();
      case 't': return Word("true");
      case 'f': return Word("false");
      case 'n': return Word("null");
      default: return Number();
    }
  }

  bool Open(char closer, bool& valueWanted) {
    if (open_.size() >= maxDepth_) return false;
    ++text_;
    open_.push_back(closer);
    SkipSpace();
    if (Take(closer)) {
      open_.pop_back();
      return true;
    }
    return NextMember(closer, valueWanted);
  }

  // After a value inside an array or object: a comma and the next member,
  // or the end of the innermost one.
  bool AfterMember(bool& valueWanted) {
    const char closer = open_.back();
    if (Take(closer)) {
      open_.pop_back();
      return true;
    }
    return Take(',') && NextMember(closer, valueWanted);
  }

  // An object's member begins with its name; the value follows.
  bool NextMember(char closer, bool& valueWanted) {
    valueWanted = true;
    return closer != '}' || MemberName();
  }

  bool MemberName() {
    SkipSpace();
    if (text_ == end_ || *text_ != '"' || !String()) return false;
    SkipSpace();
    return Take(':');
  }

  bool String() {
    ++text_;
    while (text_ != end_) {
      const unsigned char c = static_cast<unsigned char>(*text_);
      if (c == '"') {
        ++text_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!Escape()) return false;
      } else if (c < 0x80) {
        ++text_;
      } else if (!Utf8Sequence()) {
        return false;
      }
    }
    return false;
  }

  bool Escape() {
    ++text_;
    if (text_ == end_) return false;
    const char c = *text_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': return true;
      case 'u': break;
      default: return false;
    }
    long unit = Hex4();
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit < 0xD800 || unit > 0xDBFF) return unit >= 0;
    if (!Take('\\') || !Take('u')) return false;
    unit = Hex4();
    return unit >= 0xDC00 && unit <= 0xDFFF;
  }

  long Hex4() {
    if (end_ - text_ < 4) return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexValue(*text_++);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  }

  // One multi-byte UTF-8 character: no overlong forms, no surrogates,
  // nothing above U+10FFFF.
  bool Utf8Sequence() {
    const unsigned char lead = static_cast<unsigned char>(*text_);
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    ++text_;
    for (int i = 0; i < more; ++i, low = 0x80, high = 0xBF) {
      if (text_ == end_) return false;
      const unsigned char next = static_cast<unsigned char>(*text_);
      if (next < low || next > high) return false;
      ++text_;
    }
    return true;
  }

  bool Digits() {
    if (text_ == end_ || !IsDigit(*text_)) return false;
    while (text_ != end_ && IsDigit(*text_)) ++text_;
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? of at most
  // kMaxJsonNumberLength characters whose value is finite as a double.
  bool Number() {
    const char* start = text_;
    Take('-');
    if (Take('0')) {
      if (text_ != end_ && IsDigit(*text_)) return false;
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (text_ != end_ && (*text_ == 'e' || *text_ == 'E')) {
      ++text_;
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    if (static_cast<size_t>(text_ - start) > kMaxJsonNumberLength) return false;
    const std::string number(start, text_);
    return std::isfinite(std::strtod(number.c_str(), nullptr));
  }

  const char* text_;
  const char* const end_;
  const size_t maxDepth_;
  std::vector<char> open_;  // the closing character of each open array or object
  size_t values_ = 0;
};

}  // namespace

bool IsStrictJson(const std::string& text, int maxDepth) noexcept {
  try {
    return maxDepth >= 0 && CJsonScanner(text, maxDepth).Scan();
  } catch (...) {
    return false;  // no memory for the stack of open values
  }
}
