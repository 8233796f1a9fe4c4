// What the one JSON reader takes from outside: RFC 8259 text and nothing
// looser, within the depth limit, without duplicate member names.
#include "support/JsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/InputLimits.h"
#include "support/JsonSyntax.h"

namespace {

std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

std::string Shown(const std::string& text) {
  std::string shown;
  for (unsigned char c : text.substr(0, 80)) {
    char escape[8];
    snprintf(escape, sizeof escape, "\\x%02X", c);
    shown += c < 0x20 || c >= 0x7F ? escape : std::string(1, static_cast<char>(c));
  }
  return shown + (text.size() > 80 ? "..." : "");
}

TEST(ParseJsonText, TakesStrictJsonOnly) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    std::string text;
    bool syntax;  // IsStrictJson with the program's depth limit
    bool parsed;  // ParseJsonText, which also refuses duplicate names
  } kCases[] = {
      // Any value at the root, white space around it.
      {"{}", true, true},
      {"[]", true, true},
      {"0", true, true},
      {"-0", true, true},
      {"1.5e-3", true, true},
      {"-1E+2", true, true},
      {"\"text\"", true, true},
      {"true", true, true},
      {"false", true, true},
      {"null", true, true},
      {" \t\r\n[1 , {\"a\" : null}]\n ", true, true},
      {"{\"a\":1,\"A\":2,\"a\\u0000\":3}", true, true},
      // Escapes, a surrogate pair, raw UTF-8 up to U+10FFFF, DEL.
      {"\"\\u4e2d\\/\\b\\f\\n\\r\\t\\\"\\\\\\u0000\"", true, true},
      {"\"\\ud83d\\ude00\"", true, true},
      {"\"\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF\x7F\"", true, true},
      // Numbers as long as they are finite doubles and no longer than the
      // limit: converting a long one takes time with the square of its length.
      {"1.7976931348623157e308", true, true},
      {"123456789012345678901234567890", true, true},
      {"1e-999", true, true},
      {"0." + std::string(kMaxJsonNumberLength - 2, '1'), true, true},
      {"0." + std::string(kMaxJsonNumberLength - 1, '1'), false, false},
      {"[1, -" + std::string(400, '9') + "]", false, false},
      // One byte order mark at the start.
      {bom + "{}", true, true},
      {bom + bom + "{}", false, false},
      {" " + bom + "{}", false, false},
      {bom, false, false},
      // No value.
      {"", false, false},
      {" \r\n\t", false, false},
      // Comments.
      {"[1] // c", false, false},
      {"/* c */ [1]", false, false},
      {"[1 /* c */]", false, false},
      {"# c\n1", false, false},
      // Something after the value.
      {"[1] x", false, false},
      {"{} {}", false, false},
      {"[1]]", false, false},
      {"1 2", false, false},
      {"\"a\"\"b\"", false, false},
      // Trailing and missing commas.
      {"[1,]", false, false},
      {"{\"a\":1,}", false, false},
      {"[,1]", false, false},
      {"[1,,2]", false, false},
      {"{\"a\" 1}", false, false},
      // Single quotes and bare words.
      {"['a']", false, false},
      {"{'a':1}", false, false},
      {"{a:1}", false, false},
      {"tru", false, false},
      {"True", false, false},
      {"nul", false, false},
      // Numbers outside the grammar.
      {"01", false, false},
      {"-01", false, false},
      {"1.", false, false},
      {".5", false, false},
      {"+1", false, false},
      {"1.e3", false, false},
      {"1e", false, false},
      {"1e+", false, false},
      {"-", false, false},
      {"0x1F", false, false},
      {"NaN", false, false},
      {"Infinity", false, false},
      {"-Infinity", false, false},
      // Numbers that are no finite double.
      {"1e999", false, false},
      {"-1e999", false, false},
      {"[1" + std::string(400, '0') + "]", false, false},
      // Raw control characters in a text.
      {"\"a\tb\"", false, false},
      {"\"a\nb\"", false, false},
      {"\"\x01\"", false, false},
      {"\"\x1F\"", false, false},
      // Zero bytes anywhere.
      {std::string("[1]\0", 4), false, false},
      {std::string("[\0 1]", 5), false, false},
      {std::string("\"a\0b\"", 5), false, false},
      // Bytes that are no UTF-8.
      {"\"\x80\"", false, false},
      {"\"\xC3\"", false, false},
      {"\"\xC3\x28\"", false, false},
      {"\"\xE4\xB8\"", false, false},
      {"\"\xF5\x80\x80\x80\"", false, false},
      {"\"\xFF\"", false, false},
      {"\"\xED\xA0\x80\"", false, false},      // a surrogate's bytes
      {"\"\xF4\x90\x80\x80\"", false, false},  // above U+10FFFF
      {"\xE4\xB8\xAD", false, false},          // outside a text
      // Overlong forms.
      {"\"\xC0\xAF\"", false, false},
      {"\"\xC1\xBF\"", false, false},
      {"\"\xE0\x80\xAF\"", false, false},
      {"\"\xF0\x80\x80\xAF\"", false, false},
      // Escapes that name no character.
      {"\"\\ud800\"", false, false},
      {"\"\\udc00\"", false, false},
      {"\"\\ud800\\u0041\"", false, false},
      {"\"\\udc00\\ud800\"", false, false},
      {"\"\\ud800\\ud800\"", false, false},
      {"\"\\x41\"", false, false},
      {"\"\\u12\"", false, false},
      {"\"\\'\"", false, false},
      // Unclosed.
      {"[1", false, false},
      {"{\"a\":", false, false},
      {"\"abc", false, false},
      // The depth limit, for arrays and objects alike.
      {Nested(kMaxJsonDepth, "[", "1", "]"), true, true},
      {Nested(kMaxJsonDepth, "{\"a\":", "[]", "}"), false, false},
      {Nested(kMaxJsonDepth - 1, "{\"a\":", "{}", "}"), true, true},
      {Nested(kMaxJsonDepth + 1, "[", "", "]"), false, false},
      {Nested(kMaxJsonDepth + 1, "{\"a\":", "1", "}"), false, false},
      {Nested(100000, "[", "", "]"), false, false},
      {Nested(100000, "[", "", ""), false, false},
      // Duplicate names, also when spelled differently: good syntax, refused.
      {"{\"a\":1,\"a\":2}", true, false},
      {"{\"a\":1,\"\\u0061\":1}", true, false},
      {"[{\"k\":{},\"x\":0,\"k\":[]}]", true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Shown(c.text));
    EXPECT_EQ(IsStrictJson(c.text, kMaxJsonDepth), c.syntax);
    Json::Value root("left from before");
    EXPECT_EQ(ParseJsonText(c.text, root), c.parsed);
    // A failure leaves nothing a careless caller could read.
    if (!c.parsed) EXPECT_TRUE(root.isNull());
  }
}

TEST(ParseJsonText, ReadsWhatTheTextSays) {
  Json::Value root;
  ASSERT_TRUE(ParseJsonText(
      "\xEF\xBB\xBF{\"id\":100001,\"name\":\"\\u7528\\ud83d\\ude00\",\"n\":1e-999,\"z\":\"a\\u0000b\"}", root));
  EXPECT_EQ(root["id"].asInt(), 100001);
  EXPECT_EQ(root["name"].asString(), "\xE7\x94\xA8\xF0\x9F\x98\x80");
  EXPECT_EQ(root["n"].asDouble(), 0.0);
  EXPECT_EQ(root["z"].asString(), std::string("a\0b", 3));
}

TEST(IsStrictJson, DepthIsTheCallersLimit) {
  const struct {
    const char* text;
    int maxDepth;
    bool strict;
  } kCases[] = {
      {"1", 0, true},    {"[]", 0, false},           {"[[1]]", 1, false}, {"[[1]]", 2, true},
      {"[{}]", 2, true}, {"[{\"a\":[]}]", 2, false}, {"1", -1, false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsStrictJson(c.text, c.maxDepth), c.strict) << c.text << " " << c.maxDepth;
}

}  // namespace
