/*
 * Incremental SHA-256 on OpenSSL's EVP digest: the constructor starts it, update feeds bytes in
 * order, and hex finishes it, so hex is the last call on an object.
 */
#include "driver/files/sha256.hpp"

#include <openssl/evp.h>

#include <new>

namespace galevox {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr ||
      EVP_DigestInit_ex(static_cast<EVP_MD_CTX *>(context_), EVP_sha256(), nullptr) != 1)
    throw std::bad_alloc();
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(context_));
}

void Sha256::update(const void *data, std::size_t bytes) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(context_), data, bytes);
}

std::string Sha256::hex() {
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(context_), hash, &length);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  // The high four bits come first: byte 0x3f gives "3f".
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[hash[i] >> 4];
    text += kHex[hash[i] & 15];
  }
  return text;
}

} // namespace galevox
