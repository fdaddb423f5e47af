/*
 * Writes a file while counting and hashing the same bytes, so that its size and SHA-256 are known
 * without reading it back. Writes come first, then one close(), which returns the record; the
 * destructor merely closes a file that was given up.
 */
#include "output_file.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "box_files.hpp"
#include "run_errors.hpp"

namespace galevox {

struct OutputFile::Digest {
  EVP_MD_CTX *context = EVP_MD_CTX_new();
  Digest() {
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
      throw std::bad_alloc();
  }
  ~Digest() { EVP_MD_CTX_free(context); }
};

OutputFile::OutputFile(const std::string &path, const std::string &shownName, const char *mode)
    : file_(std::fopen(path.c_str(), mode)), shownName_(shownName),
      digest_(std::make_unique<Digest>()) {
  if (file_ == nullptr)
    fail(errno);
}

OutputFile::~OutputFile() {
  if (file_ != nullptr)
    std::fclose(file_);
}

void OutputFile::write(const void *data, std::size_t bytes) {
  if (std::fwrite(data, 1, bytes, file_) != bytes)
    fail(errno);
  // Hashed and counted only after fwrite took all the bytes.
  EVP_DigestUpdate(digest_->context, data, bytes);
  bytes_ += bytes;
}

void OutputFile::writeLine(const std::string &line) {
  const std::string text = line + "\n";
  write(text.data(), text.size());
}

WrittenFile OutputFile::close() {
  // The flush must come first: fsync reaches only what has left the stdio buffer.
  if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)
    fail(errno);
  std::FILE *file = file_;
  // Cleared before fclose, so that the destructor does not close it again when a failure throws.
  file_ = nullptr;
  if (std::fclose(file) != 0)
    fail(errno);
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest_->context, hash, &length);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[hash[i] >> 4];
    hex += kHex[hash[i] & 15];
  }
  return {shownName_, bytes_, hex};
}

void OutputFile::fail(int errnum) const {
  throw FileError(fileErrorMessage(errnum), shownName_);
}

} // namespace galevox
