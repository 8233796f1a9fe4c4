// The MD5 digest's block handling: whole blocks, the buffered rest and the
// padding, fed in pieces of any length. Bytes only; the file digest reads
// through the native file seam.
//
// The first byte says how many of the next bytes (one to eight) give the
// lengths of the pieces, used in turn, each 0-127 bytes; the rest is the
// message. Invariant: the digest
// fed in those pieces, the digest of the whole text, the digest of the file
// holding it and OpenSSL's MD5 are one and the same, and a stream that has
// finished starts over.
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ScratchFile.h"
#include "support/Md5.h"
#include "support/OpenSslPointers.h"

namespace {

std::string OpenSslMd5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  FUZZ_CHECK(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) == 1 && length == 16,
             "OpenSSL's MD5 failed");
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t lengthCount = 1 + data[0] % 8;
  if (size < 1 + lengthCount) return 0;
  const std::vector<size_t> lengths(data + 1, data + 1 + lengthCount);
  const std::string message(reinterpret_cast<const char*>(data + 1 + lengthCount), size - 1 - lengthCount);

  const std::string expected = OpenSslMd5(message);
  FUZZ_CHECK(CMd5A().Md5String(message) == expected, "the digest of the whole text is wrong");
  CMd5Stream stream;
  for (size_t at = 0, piece = 0; at < message.size(); ++piece) {
    size_t length = lengths[piece % lengths.size()] % 128;
    // A length of 0 feeds an empty piece, then a byte, so the loop ends.
    if (length == 0) stream.Update(message.data() + at, 0);
    length = std::min(std::max<size_t>(length, 1), message.size() - at);
    stream.Update(message.data() + at, length);
    at += length;
  }
  FUZZ_CHECK(stream.Finish() == expected, "the digest fed in pieces is wrong");
  stream.Update(message.data(), message.size());
  FUZZ_CHECK(stream.Finish() == expected, "a finished stream did not start over");

  static CScratchFile file("client.bin");
  file.Write(message);
  FUZZ_CHECK(CMd5A().Md5File(file.WidePath()) == expected, "the digest of the file is wrong");
  return 0;
}
