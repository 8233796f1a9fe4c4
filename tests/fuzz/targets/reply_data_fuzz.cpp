// Reply data decoding: hexadecimal digits, the block count and RSA with the
// demo reply key (tools/demo/demo-key.pem). Bytes only, no wide text; the
// log is the native build's seam, which drops the line over the limit.
//
// The first byte chooses what the rest is:
// 0: the "data" text as it comes. Short texts come back unchanged; anything
//    over the block limit decodes to nothing; otherwise the output holds no
//    zero byte and at most one block's payload per whole block.
// 1: blocks made here, each a payload of the input encrypted with the key's
//    public half (well padded, or with a wrong block type or too little
//    padding), in either case of hex digits, with characters after the last
//    whole block. The output is exactly the well-padded payloads, each up to
//    its first zero byte, in order; a worker asked to stop gets nothing.
// 2: the rest repeated past the block limit: decodes to nothing.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "ReplyKey.h"
#include "StopRequested.h"
#include "support/InputLimits.h"
#include "support/OpenSslPointers.h"
#include "workers/ReplyData.h"

namespace {

constexpr size_t kBlockBytes = 128;
constexpr size_t kBlockDigits = 2 * kBlockBytes;
constexpr size_t kPayloadBytes = kBlockBytes - 11;
constexpr size_t kShortestEncoded = 64;

EVP_PKEY* PublicKey() {
  static const OsslKey key = [] {
    OsslBignum n(BN_bin2bn(kReplyKeyModulus, kReplyKeyModulusSize, nullptr));
    OsslBignum e(BN_bin2bn(kReplyKeyPublicExponent, kReplyKeyPublicExponentSize, nullptr));
    OsslParamBuild build(OSSL_PARAM_BLD_new());
    OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get());
    OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get());
    OsslParams params(OSSL_PARAM_BLD_to_param(build.get()));
    OsslKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* made = nullptr;
    EVP_PKEY_fromdata_init(context.get());
    EVP_PKEY_fromdata(context.get(), &made, EVP_PKEY_PUBLIC_KEY, params.get());
    return OsslKey(made);
  }();
  FUZZ_CHECK(key != nullptr, "no public key");
  return key.get();
}

std::string Hex(const unsigned char* bytes, size_t count, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return text;
}

// PKCS#1 v1.5 type 2 with padding bytes that follow from the payload, so an
// input always gives the same block. A broken block has a wrong type byte
// (kind 1) or seven padding bytes instead of at least eight (kind 2).
std::string Block(std::string payload, int broken, unsigned char wrongType, bool upper) {
  if (broken == 2) payload.resize(kPayloadBytes + 1, 'x');
  std::string padded(kBlockBytes, '\0');
  padded[1] = broken == 1 ? static_cast<char>(wrongType == 2 ? 3 : wrongType) : '\x02';
  const size_t separator = padded.size() - payload.size() - 1;
  unsigned state = static_cast<unsigned>(payload.size());
  for (unsigned char c : payload) state = state * 31 + c;
  for (size_t i = 2; i < separator; ++i) {
    state = state * 1103515245u + 12345u;
    padded[i] = static_cast<char>(1 + (state >> 16) % 255);
  }
  padded.replace(separator + 1, payload.size(), payload);
  OsslKeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, PublicKey(), nullptr));
  unsigned char cipher[kBlockBytes] = {};
  size_t length = sizeof cipher;
  FUZZ_CHECK(context && EVP_PKEY_encrypt_init(context.get()) > 0 &&
                 EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) > 0 &&
                 EVP_PKEY_encrypt(context.get(), cipher, &length, reinterpret_cast<const unsigned char*>(padded.data()),
                                  padded.size()) > 0 &&
                 length == sizeof cipher,
             "encryption failed");
  return Hex(cipher, sizeof cipher, upper);
}

void CheckText(const std::string& data) {
  const std::string output = DecodeReplyData(data);
  const size_t blocks = data.size() / kBlockDigits;
  if (data.size() < kShortestEncoded) {
    FUZZ_CHECK(output == data, "a short text did not come back unchanged");
  } else if (blocks > kMaxReplyDataBlocks) {
    FUZZ_CHECK(output.empty(), "data over the block limit was decoded");
  } else {
    FUZZ_CHECK(output.size() <= blocks * kPayloadBytes, "more output than the blocks can carry");
    FUZZ_CHECK(output.find('\0') == std::string::npos, "a zero byte in the output");
  }
}

void CheckBlocks(FuzzedDataProvider& input) {
  const int count = input.ConsumeIntegralInRange(1, 4);
  std::string data, expected;
  for (int i = 0; i < count; ++i) {
    const int broken = input.ConsumeIntegralInRange(0, 2);
    const auto wrongType = input.ConsumeIntegral<unsigned char>();
    const bool upper = input.ConsumeBool();
    const std::string payload = input.ConsumeRandomLengthString(kPayloadBytes);
    data += Block(payload, broken, wrongType, upper);
    if (broken == 0) expected += payload.substr(0, payload.find('\0'));
  }
  data += input.ConsumeRandomLengthString(kBlockDigits - 1);
  FUZZ_CHECK(DecodeReplyData(data) == expected, "blocks did not decode to their payloads");
  CStopRequested stop;
  FUZZ_CHECK(DecodeReplyData(data).empty(), "a worker asked to stop went on decoding");
}

void CheckOverLimit(const std::string& piece) {
  std::string data;
  while (data.size() <= (kMaxReplyDataBlocks + 1) * kBlockDigits) data += piece.empty() ? "0" : piece;
  FUZZ_CHECK(!IsReplyDataWithinLimit(data) && DecodeReplyData(data).empty(), "data over the block limit was decoded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzedDataProvider input(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: CheckText(input.ConsumeRemainingBytesAsString()); break;
    case 1: CheckBlocks(input); break;
    case 2: CheckOverLimit(input.ConsumeRemainingBytesAsString()); break;
  }
  return 0;
}
