#include "support/JsonRootEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The entries' texts, joined with "|".
std::string Joined(const std::string& text, const std::vector<JsonSpan>& entries) {
  std::string joined;
  for (const JsonSpan& span : entries) {
    if (&span != &entries.front()) joined += "|";
    joined += text.substr(span.begin, span.end - span.begin);
  }
  return joined;
}

TEST(JsonRootEntries, FindsEachEntryOfTheRoot) {
  const struct {
    const char* text;
    JsonRootReading reading;
    const char* entries;
  } kCases[] = {
      {"[]", JsonRootReading::List, ""},
      {"{}", JsonRootReading::List, ""},
      {" \t\r\n[ \r\n ] ", JsonRootReading::List, ""},
      {"{ \n}", JsonRootReading::List, ""},
      // Every kind of value, white space everywhere and none.
      {" \t\r\n[ \n1 , \"a\" ,\ttrue,false , null ,-1.5e3,0 ] \n", JsonRootReading::List,
       "1|\"a\"|true|false|null|-1.5e3|0"},
      {"[1]", JsonRootReading::List, "1"},
      {"[[]]", JsonRootReading::List, "[]"},
      {"[{}]", JsonRootReading::List, "{}"},
      // Nested arrays and objects stay inside their entry.
      {R"([[1,[2,{"a":[]}]],{"x":{"y":[3]}},[[[]]],{"":{}}])", JsonRootReading::List,
       R"([1,[2,{"a":[]}]]|{"x":{"y":[3]}}|[[[]]]|{"":{}})"},
      {"[ { \"file\" : \"x\" , \"n\" : [ 1 , 2 ] } , { } ]", JsonRootReading::List,
       "{ \"file\" : \"x\" , \"n\" : [ 1 , 2 ] }|{ }"},
      // Brackets, braces, commas and quotes inside texts are text.
      {R"(["a]b","c}d","e,f","g\"h]","\\",{"k":"\\\"}"},"[{","\\\"",""])", JsonRootReading::List,
       R"("a]b"|"c}d"|"e,f"|"g\"h]"|"\\"|{"k":"\\\"}"}|"[{"|"\\\""|"")"},
      {"[\"\xE5\x9C\xB0]\",\"\\u005d\"]", JsonRootReading::List, "\"\xE5\x9C\xB0]\"|\"\\u005d\""},
      // One byte order mark is allowed.
      {"\xEF\xBB\xBF[1,2]", JsonRootReading::List, "1|2"},
      {"\xEF\xBB\xBF {\"b\":1,\"a\":2} ", JsonRootReading::List, "2|1"},
      // An object's values in the byte order of their names, not as written.
      {R"({"b":{"t":1},"10":2,"a":[3],"2":"x","B":null})", JsonRootReading::List, R"(2|"x"|null|[3]|{"t":1})"},
      {R"({"a\"}":[1],"b":2,"a":3})", JsonRootReading::List, "3|[1]|2"},
      // Names ordered as decoded: "\u0062" is "b", "\u00e0" is U+00E0 (C3 A0).
      {R"({"\u0062":1,"a":2})", JsonRootReading::List, "2|1"},
      {"{\"\xC3\xA9\":1,\"\\u00e0\":2,\"z\":3}", JsonRootReading::List, "3|2|1"},
      // A name given twice, also in another spelling, is refused.
      {R"({"a":1,"a":2})", JsonRootReading::NotJson, ""},
      {R"({"a":1,"b":2,"\u0061":3})", JsonRootReading::NotJson, ""},
      {R"({"a":{"b":1},"b":{"a":1}})", JsonRootReading::List, R"({"b":1}|{"a":1})"},
      // Inside an entry, the entry's own parse decides.
      {R"([{"a":1,"a":2}])", JsonRootReading::List, R"({"a":1,"a":2})"},
      // Any other root is no list.
      {R"("[1]")", JsonRootReading::NotList, ""},
      {R"( "{}" )", JsonRootReading::NotList, ""},
      {"17", JsonRootReading::NotList, ""},
      {"null", JsonRootReading::NotList, ""},
      {" true ", JsonRootReading::NotList, ""},
      // The strict check runs first.
      {"", JsonRootReading::NotJson, ""},
      {"[1,]", JsonRootReading::NotJson, ""},
      {R"({"a":1)", JsonRootReading::NotJson, ""},
      {"[1] x", JsonRootReading::NotJson, ""},
      {"[1][2]", JsonRootReading::NotJson, ""},
      {"{'a':1}", JsonRootReading::NotJson, ""},
      {"\xEF\xBB\xBF\xEF\xBB\xBF[]", JsonRootReading::NotJson, ""},
  };
  for (const auto& list : kCases) {
    SCOPED_TRACE(list.text);
    // Left from an earlier read: a text that is no list must not keep it.
    std::vector<JsonSpan> entries{{0, 1}};
    EXPECT_EQ(JsonRootEntries(list.text, entries), list.reading);
    EXPECT_EQ(Joined(list.text, entries), list.entries);
  }
}

// The depth limit of every JSON text holds here too, and a deep entry is
// walked without recursion.
TEST(JsonRootEntries, NestingUpToTheLimitIsWalked) {
  const std::string deepest = "[" + std::string(63, '[') + std::string(63, ']') + ",0]";
  std::vector<JsonSpan> entries;
  ASSERT_EQ(JsonRootEntries(deepest, entries), JsonRootReading::List);
  EXPECT_EQ(Joined(deepest, entries), std::string(63, '[') + std::string(63, ']') + "|0");
  const std::string tooDeep = "[" + std::string(64, '[') + std::string(64, ']') + "]";
  EXPECT_EQ(JsonRootEntries(tooDeep, entries), JsonRootReading::NotJson);
  EXPECT_TRUE(entries.empty());
}

}  // namespace
