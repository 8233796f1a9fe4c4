#include "support/JsonText.h"

#include <json/reader.h>

#include <memory>

#include "support/InputLimits.h"
#include "support/JsonSyntax.h"

CCheckedJsonReader::CCheckedJsonReader() noexcept {
  try {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Any value may stand at the root; callers check for the kind they need.
    builder["strictRoot"] = false;
    builder["stackLimit"] = kMaxJsonDepth + 2;
    reader_.reset(builder.newCharReader());
  } catch (...) {
    // No memory for a reader: every parse refuses.
  }
}

CCheckedJsonReader::~CCheckedJsonReader() = default;

bool CCheckedJsonReader::parse(const char* begin, const char* end, Json::Value& value) noexcept {
  Json::Value().swap(value);
  try {
    if (reader_ && reader_->parse(begin, end, &value, nullptr)) return true;
  } catch (...) {
    // The library's own limits and running out of memory both end here.
  }
  Json::Value().swap(value);
  return false;
}

bool ParseJsonText(const std::string& text, Json::Value& root) noexcept {
  Json::Value().swap(root);
  if (!IsStrictJson(text, kMaxJsonDepth)) return false;
  const char* begin = text.data();
  // The syntax check let one byte order mark through; the library's
  // handling of it differs between versions.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) begin += 3;
  return CCheckedJsonReader().parse(begin, text.data() + text.size(), root);
}

bool JsonMemberText(const Json::Value& object, const char* name, std::string& text) noexcept {
  try {
    if (!object.isObject()) return false;
    const Json::Value& member = object[name];
    if (member.isArray() || member.isObject()) return false;
    text = member.asString();
    return true;
  } catch (...) {
    return false;
  }
}

std::string JsonMemberTextOrEmpty(const Json::Value& object, const char* name) {
  std::string text;
  return JsonMemberText(object, name, text) ? text : std::string();
}
