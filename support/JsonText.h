#pragma once
// Reading JSON from outside: replies, the configuration, the article list
// and the file list. The one way any of them is parsed.
#include <json/value.h>

#include <memory>
#include <string>

namespace Json {
class CharReader;
}

// Parses text that passes IsStrictJson with kMaxJsonDepth, with duplicate
// member names refused as well. False, with root null, for anything else;
// never throws.
bool ParseJsonText(const std::string& text, Json::Value& root) noexcept;

// Parses the pieces of a text that already passed IsStrictJson (the entries
// of a long list) with one reader for all: a reader built and the syntax
// checked again for each of 200,000 entries took most of a list's reading.
// Duplicate member names are refused as ParseJsonText refuses them.
class CCheckedJsonReader {
 public:
  CCheckedJsonReader() noexcept;
  ~CCheckedJsonReader();
  CCheckedJsonReader(const CCheckedJsonReader&) = delete;
  CCheckedJsonReader& operator=(const CCheckedJsonReader&) = delete;

  // False, with value null, for what the reader refuses or when no reader
  // could be made. Never throws.
  bool parse(const char* begin, const char* end, Json::Value& value) noexcept;

 private:
  std::unique_ptr<Json::CharReader> reader_;
};
// A member of an object as text: a text as it is, a number as its decimal
// text, a missing member as the empty text. False for an array or object
// member, or when object is not an object.
bool JsonMemberText(const Json::Value& object, const char* name, std::string& text) noexcept;
// The same, with an array or object member (or a non-object) read as the
// empty text.
std::string JsonMemberTextOrEmpty(const Json::Value& object, const char* name);
