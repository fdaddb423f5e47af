// OpenSSL's own SHA-256 calls rather than its EVP layer: the EVP layer's first
// use sets up OpenSSL's providers and faults in 2 MiB of libcrypto code, which
// a component file hashed during the synthesis would add to the run's peak
// memory. These calls run straight into the same digest code (with the
// processor's SHA instructions where it has them).
#define OPENSSL_SUPPRESS_DEPRECATED
#include "driver/base/sha256.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <vector>

#include "driver/base/file_reading.hpp"

namespace galevox {

Sha256::Sha256() : context_(new SHA256_CTX) {
  SHA256_Init(static_cast<SHA256_CTX *>(context_));
}

Sha256::~Sha256() {
  delete static_cast<SHA256_CTX *>(context_);
}

void Sha256::update(const void *data, std::size_t bytes) {
  SHA256_Update(static_cast<SHA256_CTX *>(context_), data, bytes);
}

std::string Sha256::hex() {
  unsigned char hash[SHA256_DIGEST_LENGTH];
  SHA256_Final(hash, static_cast<SHA256_CTX *>(context_));
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : hash) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

FileDigest fileDigest(const std::string &path, const std::string &what) {
  constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;
  FileReader reader(path, what);
  FileDigest digest;
  digest.bytes = fileBytes(path, what);
  std::vector<char> piece(static_cast<std::size_t>(std::min(kPiece, digest.bytes)));
  Sha256 sha256;
  for (std::uint64_t done = 0; done < digest.bytes;) {
    const std::size_t size = static_cast<std::size_t>(std::min(kPiece, digest.bytes - done));
    reader.read(piece.data(), size);
    sha256.update(piece.data(), size);
    done += size;
  }
  digest.sha256 = sha256.hex();
  return digest;
}

} // namespace galevox
