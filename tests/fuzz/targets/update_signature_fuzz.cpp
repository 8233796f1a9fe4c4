// The update signature check: the "file_sig" text, the key and the file's
// bytes, read through a held file (the native file seam) as the program
// reads the downloaded update. The key pair is made here from a fixed seed.
// The path is ASCII, the same in either width of wchar_t.
//
// The first byte chooses what the rest is:
// 0: a file signed here, then changed in one byte, cut by one byte or
//    lengthened by one: the signed bytes are valid, every change is a
//    mismatch, and a signature text changed in one character never passes.
// 1: a signature text, a key choice and file bytes as they come: the text is
//    refused as malformed exactly when it is not the one base64 form of 64
//    bytes, and the program's key never makes the result "key unusable".
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ScratchFile.h"
#include "support/OpenSslPointers.h"
#include "support/UpdateSignature.h"

namespace {

struct KeyPair {
  OsslKey key;
  std::string publicPem;
};

const KeyPair& Keys() {
  static const KeyPair keys = [] {
    unsigned char seed[32];
    for (unsigned i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(i * 37 + 11);
    KeyPair made{OsslKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed, sizeof seed)), {}};
    OsslBio pem(BIO_new(BIO_s_mem()));
    FUZZ_CHECK(made.key && pem && PEM_write_bio_PUBKEY(pem.get(), made.key.get()) == 1, "no key pair");
    char* text = nullptr;
    const long length = BIO_get_mem_data(pem.get(), &text);
    made.publicPem.assign(text, static_cast<size_t>(length));
    return made;
  }();
  return keys;
}

std::string Base64(const unsigned char* bytes, size_t count) {
  std::string text(4 * ((count + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]), bytes, static_cast<int>(count));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string Sign(const std::string& bytes) {
  OsslDigestContext context(EVP_MD_CTX_new());
  unsigned char signature[64];
  size_t length = sizeof signature;
  FUZZ_CHECK(context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, Keys().key.get()) == 1 &&
                 EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                                bytes.size()) == 1,
             "signing failed");
  return Base64(signature, length);
}

// The one text a 64-byte signature has: OpenSSL's own base64 of it.
bool IsCanonicalSignatureText(const std::string& text) {
  if (text.size() != 88) return false;
  unsigned char bytes[66];
  if (EVP_DecodeBlock(bytes, reinterpret_cast<const unsigned char*>(text.data()), 88) != 66) return false;
  return Base64(bytes, 64) == text;
}

SignatureCheck Verify(const std::string& bytes, const std::string& signature, const std::string& pem) {
  static CScratchFile file("update.exe");
  file.Write(bytes);
  CHeldFile held(file.WidePath());
  FUZZ_CHECK(held.Held(), "the scratch file cannot be held");
  return VerifyFileSignature(held, signature, pem);
}

void CheckSigned(FuzzedDataProvider& input) {
  const size_t at = input.ConsumeIntegral<uint16_t>();
  const auto flip = static_cast<unsigned char>(input.ConsumeIntegralInRange(1, 255));
  const size_t textAt = input.ConsumeIntegralInRange(0, 87);
  const char replacement = input.ConsumeIntegral<char>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const std::string signature = Sign(bytes);
  const std::string& pem = Keys().publicPem;
  FUZZ_CHECK(Verify(bytes, signature, pem) == SignatureCheck::kValid, "the signed bytes were refused");
  FUZZ_CHECK(Verify(bytes + static_cast<char>(flip), signature, pem) == SignatureCheck::kMismatch,
             "a file one byte longer passed");
  if (!bytes.empty()) {
    std::string changed = bytes;
    changed[at % changed.size()] = static_cast<char>(changed[at % changed.size()] ^ flip);
    FUZZ_CHECK(Verify(changed, signature, pem) == SignatureCheck::kMismatch, "a file changed in one byte passed");
    FUZZ_CHECK(Verify(bytes.substr(0, bytes.size() - 1), signature, pem) == SignatureCheck::kMismatch,
               "a file one byte shorter passed");
  }
  std::string text = signature;
  if (text[textAt] != replacement) {
    text[textAt] = replacement;
    FUZZ_CHECK(Verify(bytes, text, pem) != SignatureCheck::kValid, "a signature text changed in one character passed");
  }
}

void CheckTexts(FuzzedDataProvider& input) {
  const std::string signature = input.ConsumeRandomLengthString(100);
  const bool programKey = input.ConsumeBool();
  const std::string pem = programKey ? Keys().publicPem : input.ConsumeRandomLengthString(200);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const SignatureCheck result = Verify(bytes, signature, pem);
  if (signature.empty()) {
    FUZZ_CHECK(result == SignatureCheck::kSignatureMissing, "an empty signature was not missing");
  } else {
    FUZZ_CHECK((result == SignatureCheck::kSignatureMalformed) == !IsCanonicalSignatureText(signature),
               "the signature text was judged unlike its base64 form");
  }
  if (programKey && IsCanonicalSignatureText(signature)) {
    FUZZ_CHECK(result == SignatureCheck::kValid || result == SignatureCheck::kMismatch, "the key was refused");
    FUZZ_CHECK(result == SignatureCheck::kMismatch || signature == Sign(bytes), "a signature not made here passed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FuzzedDataProvider input(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckSigned(input);
  } else {
    CheckTexts(input);
  }
  return 0;
}
