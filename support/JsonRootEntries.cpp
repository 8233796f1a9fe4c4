#include "support/JsonRootEntries.h"

#include <json/value.h>

#include <algorithm>
#include <utility>

#include "support/InputLimits.h"
#include "support/JsonSyntax.h"
#include "support/JsonText.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks a text the strict check has passed, so every value in it is whole
// and well formed; the end of the text is watched all the same.
class CRootWalker {
 public:
  explicit CRootWalker(const std::string& text) : text_(text) {
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
  }

  // The first character of what comes next, '\0' at the end.
  char Peek() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }

  // At "[": each element up to the closing "]".
  void Elements(std::vector<JsonSpan>& entries) {
    ++at_;
    if (Peek() == ']') return;
    do {
      entries.push_back(Value());
    } while (Take(','));
  }

  // At "{": each member value, ordered by name. False when a name is
  // given twice.
  bool Members(std::vector<JsonSpan>& entries) {
    ++at_;
    if (Peek() == '}') return true;
    std::vector<std::pair<std::string, JsonSpan>> members;
    do {
      Peek();
      std::string name;
      if (!Name(name) || !Take(':')) return false;
      members.emplace_back(std::move(name), Value());
    } while (Take(','));
    std::sort(members.begin(), members.end(),
              [](const std::pair<std::string, JsonSpan>& a, const std::pair<std::string, JsonSpan>& b) {
                return a.first < b.first;
              });
    entries.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
      if (i > 0 && members[i].first == members[i - 1].first) return false;
      entries.push_back(members[i].second);
    }
    return true;
  }

 private:
  bool Take(char c) {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }

  // One value whole: nested arrays and objects are counted, not recursed
  // into.
  JsonSpan Value() {
    JsonSpan span;
    Peek();
    span.begin = at_;
    size_t depth = 0;
    do {
      if (at_ >= text_.size()) break;
      const char c = text_[at_];
      if (c == '"') {
        String();
      } else if (c == '[' || c == '{') {
        ++depth;
        ++at_;
      } else if (c == ']' || c == '}') {
        if (depth == 0) break;
        --depth;
        ++at_;
      } else if (depth > 0) {
        ++at_;
      } else {
        // A number, true, false or null ends at what follows it.
        while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != ',' && text_[at_] != ']' &&
               text_[at_] != '}') {
          ++at_;
        }
      }
    } while (depth > 0);
    span.end = at_;
    return span;
  }

  // From the opening quote to past the closing one. Bytes of multi-byte
  // characters are never a quote or a backslash.
  void String() {
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    at_ = std::min(at_ + 1, text_.size());
  }

  // A member name as the parser decodes it: a name with escapes is read by
  // the same parser as the entries.
  bool Name(std::string& name) {
    const size_t begin = at_;
    String();
    const std::string quoted = text_.substr(begin, at_ - begin);
    if (quoted.size() < 2) return false;
    if (quoted.find('\\') == std::string::npos) {
      name.assign(quoted, 1, quoted.size() - 2);
      return true;
    }
    Json::Value decoded;
    if (!ParseJsonText(quoted, decoded) || !decoded.isString()) return false;
    name = decoded.asString();
    return true;
  }

  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace

JsonRootReading JsonRootEntries(const std::string& text, std::vector<JsonSpan>& entries) noexcept {
  entries.clear();
  try {
    if (!IsStrictJson(text, kMaxJsonDepth)) return JsonRootReading::NotJson;
    CRootWalker walker(text);
    switch (walker.Peek()) {
      case '[': walker.Elements(entries); return JsonRootReading::List;
      case '{':
        if (walker.Members(entries)) return JsonRootReading::List;
        break;
      default: return JsonRootReading::NotList;
    }
  } catch (...) {
    // No memory for the spans: the text cannot be read, as when the
    // parser runs out.
  }
  entries.clear();
  return JsonRootReading::NotJson;
}
