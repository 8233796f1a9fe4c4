#pragma once
// The version check's decoded data, read once on the worker into what the
// window needs to offer an update.
#include <string>

struct UpdateOffer {
  // The data's "check_code" (a JSON text holding a decimal number) is
  // greater than this program's version code.
  bool offered = false;
  // "file_url": where the new program file is; "file_sig": base64 of its
  // Ed25519 signature. Read only when offered; a missing member, an array or
  // an object reads as empty.
  std::string fileUrl;
  std::string fileSignature;
};

// Data that is not a JSON object, a missing "check_code", or one that is not
// a text never offers an update.
UpdateOffer ReadUpdateOffer(const std::string& versionData);
