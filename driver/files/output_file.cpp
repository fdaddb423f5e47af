/*
 * Writes output files so that each ends up synced and described by a record of its size and hash.
 * OutputFile sends every block to stdio and then to its digest; writeEncodedFile() puts an encoder
 * in front of it, and recordLibraryFile() builds the same record by reading back a file already on
 * disk. Failures leave as FileError under the shown name, not the path.
 */
#include "driver/files/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"

namespace galevox {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

} // namespace

OutputFile::OutputFile(const std::string &path, const std::string &shownName)
    : buffer_(std::make_unique<char[]>(kBufferBytes)), file_(std::fopen(path.c_str(), "wb")),
      shownName_(shownName) {
  if (file_ == nullptr)
    fail(errno);
  // setvbuf has to come before any other operation on the stream.
  if (std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes) != 0)
    fail(errno);
}

OutputFile::~OutputFile() {
  if (file_ != nullptr)
    std::fclose(file_);
}

void OutputFile::write(const void *data, std::size_t bytes) {
  // Success may only mean that stdio buffered the bytes; a full disk can show up as late as
  // close().
  if (std::fwrite(data, 1, bytes, file_) != bytes)
    fail(errno);
  digest_.write(data, bytes);
}

WrittenFile OutputFile::close() {
  // The order matters: fflush hands stdio's buffer to the kernel, and fsync can only sync what the
  // kernel has.
  if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)
    fail(errno);
  // fclose ends the stream even when it fails, so file_ is cleared first to keep the destructor
  // from closing it again.
  std::FILE *file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0)
    fail(errno);
  return digest_.record(shownName_);
}

void OutputFile::fail(int errnum) const {
  throw FileError(fileErrorMessage(errnum), shownName_);
}

WrittenFile writeEncodedFile(const std::string &path, const std::string &shownName,
                             const std::function<void(ByteSink &)> &encode) {
  class OpenedAtFirstByte final : public ByteSink {
  public:
    OpenedAtFirstByte(const std::string &path, const std::string &shownName)
        : path_(path), shownName_(shownName) {}
    void write(const void *data, std::size_t bytes) override { opened().write(data, bytes); }
    // Also goes through opened(), so an encoder that returns without writing a byte still yields
    // an empty file.
    WrittenFile close() { return opened().close(); }

  private:
    OutputFile &opened() {
      if (!file_)
        file_.emplace(path_, shownName_);
      return *file_;
    }
    const std::string &path_, &shownName_;
    std::optional<OutputFile> file_;
  };
  OpenedAtFirstByte file(path, shownName);
  encode(file);
  return file.close();
}

WrittenFile recordLibraryFile(const std::string &path, const std::string &shownName) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw FileError(fileErrorMessage(errno), shownName);
  // The disk writes the file while it is read back, so that the sync below
  // has little left to wait for; only a start, the sync still decides.
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  // Failures are gathered as an error number, so that every handled path reaches the one close
  // below before throwing.
  int error = 0;
  FileDigest digest;
  try {
    digest = fileDigest(path, "the written file");
  } catch (const BoxFileError &failure) {
    error = failure.errnum();
  } catch (const BoxReadError &) {
    error = EIO; // changed while it was read back
  }
  if (error == 0 && fsync(fd) != 0)
    error = errno;
  ::close(fd);
  if (error != 0)
    throw FileError(fileErrorMessage(error), shownName);
  return {shownName, digest.bytes, digest.sha256};
}

} // namespace galevox
