// SHA-256 of a stream of bytes (OpenSSL's libcrypto), as lower-case hex.
#ifndef GALEVOX_DRIVER_BASE_SHA256_HPP
#define GALEVOX_DRIVER_BASE_SHA256_HPP

#include <cstddef>
#include <string>

namespace galevox {

class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256 &) = delete;
  Sha256 &operator=(const Sha256 &) = delete;

  void update(const void *data, std::size_t bytes);
  // The digest of everything so far; the object is spent afterwards.
  std::string hex();

private:
  void *context_;
};

} // namespace galevox

#endif
