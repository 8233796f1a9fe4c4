#pragma once
// Reply data as the service writes it, encrypted here by OpenSSL with the
// public half (n, e) of this build's reply key, so the tests follow
// whatever key the deployment compiles in.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <string>

#include "ReplyKey.h"

constexpr size_t kReplyBlockDigits = 256;
// The most payload bytes one PKCS#1 v1.5 block of a 1024-bit key carries.
constexpr size_t kReplyChunkBytes = 128 - 11;

inline std::string HexText(const unsigned char* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

inline EVP_PKEY* ReplyPublicKey() {
  static EVP_PKEY* key = [] {
    BIGNUM* n = BN_bin2bn(kReplyKeyModulus, kReplyKeyModulusSize, nullptr);
    BIGNUM* e = BN_bin2bn(kReplyKeyPublicExponent, kReplyKeyPublicExponentSize, nullptr);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* made = nullptr;
    EVP_PKEY_fromdata_init(context);
    EVP_PKEY_fromdata(context, &made, EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(e);
    BN_free(n);
    return made;
  }();
  return key;
}

// One block in the wire form: the plaintext encrypted with the given
// padding (RSA_NO_PADDING takes a full 128-byte value as it is).
inline std::string EncryptedBlock(const std::string& plain, int padding = RSA_PKCS1_PADDING) {
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(nullptr, ReplyPublicKey(), nullptr);
  unsigned char cipher[128] = {};
  size_t length = sizeof cipher;
  bool ok = context && EVP_PKEY_encrypt_init(context) > 0 && EVP_PKEY_CTX_set_rsa_padding(context, padding) > 0 &&
            EVP_PKEY_encrypt(context, cipher, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                             plain.size()) > 0;
  EVP_PKEY_CTX_free(context);
  EXPECT_TRUE(ok && length == sizeof cipher) << "encryption failed";
  return HexText(cipher, sizeof cipher);
}

// One block of a plaintext of at most kReplyChunkBytes, padded as PKCS#1
// v1.5 type 2 asks but with padding bytes that follow from the plaintext,
// so the same payload always gives the same data and a test that changes
// data digits repeats exactly.
inline std::string RepeatableBlock(const std::string& plain) {
  std::string padded(128, '\0');
  padded[1] = '\x02';
  const size_t separator = padded.size() - plain.size() - 1;
  unsigned state = static_cast<unsigned>(plain.size());
  for (unsigned char c : plain) state = state * 31 + c;
  for (size_t i = 2; i < separator; ++i) {
    state = state * 1103515245u + 12345u;
    padded[i] = static_cast<char>(1 + (state >> 16) % 255);  // never zero
  }
  padded.replace(separator + 1, plain.size(), plain);
  return EncryptedBlock(padded, RSA_NO_PADDING);
}

// A whole payload as the service sends it: full chunks in order, each its
// own block. Any bytes are taken, zero bytes too.
inline std::string EncodedReplyData(const std::string& payload) {
  std::string data;
  for (size_t at = 0; at < payload.size(); at += kReplyChunkBytes)
    data += RepeatableBlock(payload.substr(at, kReplyChunkBytes));
  return data;
}
