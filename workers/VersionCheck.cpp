/*
 * Decides from version-check JSON whether to offer an update by comparing the check_code's leading
 * number with this client's version code, copying the file URL and signature only when it is
 * greater.
 */
#include "workers/VersionCheck.h"

#include <cstdlib>

#include <json/value.h>

#include "support/JsonText.h"
#include "workers/ClientDescription.h"

namespace {

// The leading decimal digits of a text, 0 when there are none; saturates
// instead of overflowing.
long LeadingNumber(const std::string& text) {
  long value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Checked before each digit, so value stays below about 10^9 and cannot overflow; "9999999999"
    // returns 100000000.
    if (value > 100000000) return negative ? -100000000 : 100000000;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

UpdateOffer ReadUpdateOffer(const std::string& versionData) {
  UpdateOffer offer;
  try {
    Json::Value root;
    if (!ParseJsonText(versionData, root) || !root.isObject()) return offer;
    const Json::Value& code = root["check_code"];
    // Equal codes offer nothing; e.g. check_code "12" against version "12" returns the empty
    // offer.
    if (!code.isString() || LeadingNumber(code.asString()) <= atol(kClientVersion)) return offer;
    offer.offered = true;
    offer.fileUrl = JsonMemberTextOrEmpty(root, "file_url");
    offer.fileSignature = JsonMemberTextOrEmpty(root, "file_sig");
  } catch (...) {
    // Resetting means a throw after offered was set never returns a partly filled offer.
    offer = UpdateOffer();
  }
  return offer;
}
