/*
 * Maps system error numbers to a small set of fixed messages, several numbers sharing one, and
 * uses them when a write to standard output fails.
 */
#include "driver/base/file_errors.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/base/run_errors.hpp"

namespace galevox {

std::string fileErrorMessage(int errnum) {
  switch (errnum) {
  case ENOENT:
    return "File not found";
  case EACCES:
  case EPERM:
  case EISDIR:
  case ENOTDIR:
  case EROFS:
    return "Access denied";
  case ENOSPC:
  case EIO:
    return "Disk Full";
  case ENAMETOOLONG:
    return "Invalid filename";
  case EMFILE:
  case ENFILE:
    return "Too many open files";
  case EBADF:
    return "Invalid file handle";
  default:
    return std::strerror(errnum);
  }
}

void writeStandardOutput(const std::string &text) {
  // fwrite may only fill the buffer, so the flush is what brings out an error such as a full disk.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    // Saved at once, before another library call can change errno.
    const int errnum = errno;
    // The next run may find standard output writable again.
    std::clearerr(stdout);
    throw FileError(fileErrorMessage(errnum), "standard output");
  }
}

} // namespace galevox
