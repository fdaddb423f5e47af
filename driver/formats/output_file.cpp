/*
 * Passes bytes to a stdio stream, and counts and hashes what it accepted, so that close() can
 * return size and digest with the shown name. Failed stdio calls end in fail(), which turns errno
 * into a FileError. Nothing may be written after close(), which gives up the stream.
 */
#include "driver/formats/output_file.hpp"

#include <unistd.h>

#include <cerrno>

#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/base/sha256.hpp"

namespace galevox {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

} // namespace

OutputFile::OutputFile(const std::string &path, const std::string &shownName, const char *mode)
    : buffer_(std::make_unique<char[]>(kBufferBytes)), file_(std::fopen(path.c_str(), mode)),
      shownName_(shownName), digest_(std::make_unique<Sha256>()) {
  if (file_ == nullptr)
    fail(errno);
  if (std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes) != 0)
    fail(errno);
}

OutputFile::~OutputFile() {
  if (file_ != nullptr)
    std::fclose(file_);
}

void OutputFile::write(const void *data, std::size_t bytes) {
  if (std::fwrite(data, 1, bytes, file_) != bytes)
    fail(errno);
  digest_->update(data, bytes);
  bytes_ += bytes;
}

void OutputFile::writeLine(const std::string &line) {
  const std::string text = line + "\n";
  write(text.data(), text.size());
}

WrittenFile OutputFile::close() {
  // fsync reaches just what the kernel already holds, so the stdio buffer is flushed first.
  if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)
    fail(errno);
  std::FILE *file = file_;
  // Cleared before fclose, which ends the stream even when it fails: the destructor must not close
  // it again.
  file_ = nullptr;
  if (std::fclose(file) != 0)
    fail(errno);
  return {shownName_, bytes_, digest_->hex()};
}

void OutputFile::fail(int errnum) const {
  throw FileError(fileErrorMessage(errnum), shownName_);
}

} // namespace galevox
