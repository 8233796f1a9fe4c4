#pragma once
// Reading JSON from outside: replies, the configuration, the article list
// and the file list. The one way any of them is parsed.
#include <json/value.h>

#include <string>

// Parses text that passes IsStrictJson with kMaxJsonDepth, with duplicate
// member names refused as well. False, with root null, for anything else;
// never throws.
bool ParseJsonText(const std::string& text, Json::Value& root) noexcept;
// A member of an object as text: a text as it is, a number as its decimal
// text, a missing member as the empty text. False for an array or object
// member, or when object is not an object.
bool JsonMemberText(const Json::Value& object, const char* name, std::string& text) noexcept;
// The same, with an array or object member (or a non-object) read as the
// empty text.
std::string JsonMemberTextOrEmpty(const Json::Value& object, const char* name);
