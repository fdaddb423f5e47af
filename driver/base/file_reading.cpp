/*
 * Reads files through POSIX calls and reports failures as exceptions that name the path and what
 * was wanted from it. readSmallFile opens a FileReader, which accepts regular files only, then
 * takes the size and reads exactly that many bytes. The reader owns its descriptor until the
 * destructor closes it, and each read continues where the last one stopped.
 */
#include "driver/base/file_reading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/base/run_errors.hpp"

namespace galevox {
namespace {

[[noreturn]] void failIo(const std::string &path, const std::string &what, int errnum) {
  throw BoxFileError(path, what, errnum, std::strerror(errnum));
}

} // namespace

std::string readSmallFile(const std::string &path, const std::string &what, std::uint64_t limit) {
  FileReader reader(path, what);
  const std::uint64_t bytes = fileBytes(path, what);
  // Checked before the string is allocated; a file of exactly limit bytes is accepted.
  if (bytes > limit)
    throw BoxReadError(path + ": holds " + std::to_string(bytes) + " bytes, too many for " + what);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  reader.read(text.data(), text.size());
  return text;
}

std::uint64_t fileBytes(const std::string &path, const std::string &what) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0)
    failIo(path, "cannot read " + what, errno);
  // stat succeeds on a directory, so the error number is supplied by hand.
  if (S_ISDIR(status.st_mode))
    failIo(path, "cannot read " + what, EISDIR);
  return static_cast<std::uint64_t>(status.st_size);
}

// Opened without blocking, so that a pipe with no writer is refused rather
// than waited on; a regular file reads as it would otherwise.
FileReader::FileReader(const std::string &path, const std::string &what)
    : path_(path), what_(what), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (fd_ < 0)
    failIo(path, "cannot open " + what, errno);
  struct stat status {};
  if (fstat(fd_, &status) != 0) {
    // errno is saved because close may change it. The close is explicit here, as the destructor
    // does not run when a constructor throws.
    const int errnum = errno;
    ::close(fd_);
    failIo(path, "cannot read " + what, errnum);
  }
  if (S_ISREG(status.st_mode))
    return;
  ::close(fd_);
  if (S_ISDIR(status.st_mode))
    failIo(path, "cannot read " + what, EISDIR);
  throw BoxReadError(path + ": not a regular file (a device, pipe or socket), so not " + what);
}

FileReader::~FileReader() {
  ::close(fd_);
}

void FileReader::read(void *data, std::size_t bytes) {
  char *at = static_cast<char *>(data);
  // One call may return less than asked: with 100 wanted and 60 read, the loop goes on for the
  // other 40. An interrupted call is repeated, and 0 means the file ended first.
  while (bytes > 0) {
    const ssize_t got = ::read(fd_, at, bytes);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      failIo(path_, "cannot read " + what_, errno);
    if (got == 0)
      throw BoxReadError(path_ + ": " + what_ + " ends early");
    at += got;
    bytes -= static_cast<std::size_t>(got);
  }
}

} // namespace galevox
