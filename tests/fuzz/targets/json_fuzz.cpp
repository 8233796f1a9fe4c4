// The JSON layer: the syntax check, the strict parse, the entries of a long
// list read one at a time, and the list read as one tree. Bytes only, no
// wide text.
//
// Invariants: a text the syntax check refuses is never parsed; a text it
// takes is refused by the parse only for a name given twice; the list's
// entries, each parsed alone, are the tree's entries in the same order, and
// of a list the parse refuses, the entries are refused or one of them is.
#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "support/InputLimits.h"
#include "support/JsonRootEntries.h"
#include "support/JsonSyntax.h"
#include "support/JsonText.h"
#include "workers/JsonList.h"

namespace {

// The program's strict reader, but one that lets a name be given twice.
bool ParsesAllowingDuplicates(const std::string& text) {
  static const std::unique_ptr<Json::CharReader> reader = [] {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["strictRoot"] = false;
    builder["rejectDupKeys"] = false;
    builder["stackLimit"] = kMaxJsonDepth + 2;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
  }();
  const char* begin = text.data();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) begin += 3;
  Json::Value value;
  try {
    return reader->parse(begin, text.data() + text.size(), &value, nullptr);
  } catch (...) {
    return false;
  }
}

void CheckEntries(const std::string& text, const Json::Value& root) {
  std::vector<JsonSpan> spans;
  const JsonRootReading reading = JsonRootEntries(text, spans);
  FUZZ_CHECK(reading != JsonRootReading::NotJson, "entries refused a text the parse took");
  std::vector<const Json::Value*> items;
  const bool list = JsonListItems(root, items);
  FUZZ_CHECK(list == (reading == JsonRootReading::List), "entries and tree disagree on what is a list");
  FUZZ_CHECK(spans.size() == items.size(), "entries and tree count differently");
  CCheckedJsonReader reader;
  for (size_t i = 0; i < spans.size(); ++i) {
    FUZZ_CHECK(spans[i].begin <= spans[i].end && spans[i].end <= text.size(), "entry outside the text");
    Json::Value entry;
    FUZZ_CHECK(reader.parse(text.data() + spans[i].begin, text.data() + spans[i].end, entry),
               "an entry of a parsed list does not parse alone");
    FUZZ_CHECK(entry == *items[i], "an entry differs from the tree's");
    std::string member;
    JsonMemberText(entry, "file", member);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool strict = IsStrictJson(text, kMaxJsonDepth);
  Json::Value root("left from before");
  const bool parsed = ParseJsonText(text, root);
  FUZZ_CHECK(strict || !parsed, "parsed a text the syntax check refuses");
  if (!parsed) {
    FUZZ_CHECK(root.isNull(), "a refused text left a value");
    FUZZ_CHECK(!strict || ParsesAllowingDuplicates(text), "refused a strict text for more than a name given twice");
    // A name given twice inside an entry is for the entry's own parse to
    // refuse.
    std::vector<JsonSpan> spans;
    const JsonRootReading reading = JsonRootEntries(text, spans);
    bool entryRefused = false;
    CCheckedJsonReader reader;
    for (const JsonSpan& span : spans) {
      Json::Value entry;
      entryRefused = entryRefused || !reader.parse(text.data() + span.begin, text.data() + span.end, entry);
    }
    FUZZ_CHECK(reading == JsonRootReading::NotJson ? spans.empty() : strict && entryRefused,
               "entries read a text the parse refuses");
    return 0;
  }
  CheckEntries(text, root);
  return 0;
}
