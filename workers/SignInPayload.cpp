/*
 * Checks the user id from a sign-in reply: the payload is parsed, the member's type is checked,
 * then the byte filter is applied.
 */
#include "workers/SignInPayload.h"

#include <json/value.h>

#include "support/JsonText.h"

bool IsUsableUserId(const std::string& userId) {
  if (userId.empty()) return false;
  for (unsigned char c : userId) {
    // Bytes 0x80 and above pass, so UTF-8 ids are kept.
    if (c < 0x20 || c == 0x7F || c == ';') return false;
  }
  return true;
}

bool ReadSignInUserId(const std::string& payload, std::string& userId) noexcept {
  userId.clear();
  try {
    Json::Value root;
    std::string id;
    if (!ParseJsonText(payload, root) || !root.isObject()) return false;
    // A text or a number; true, false and null are no id.
    const Json::Value& member = root["user_id"];
    if (!(member.isString() || member.isNumeric()) || !JsonMemberText(root, "user_id", id) || !IsUsableUserId(id)) {
      return false;
    }
    // Swapped in only after every check, so userId stays empty on any failure.
    userId.swap(id);
    return true;
  } catch (...) {
    return false;
  }
}
