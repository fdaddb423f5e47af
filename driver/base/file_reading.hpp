// Reading the files of a box on disk with every failure told apart: a file
// that cannot be opened or read throws BoxFileError with the cause (an I/O
// failure); one whose content cannot be a box's file throws BoxReadError.
#ifndef GALEVOX_DRIVER_BASE_FILE_READING_HPP
#define GALEVOX_DRIVER_BASE_FILE_READING_HPP

#include <cstddef>
#include <cstdint>
#include <string>

namespace galevox {

// The whole of a small file (an info or metadata file), `what` naming it in
// messages ("the info file"). A file above `limit` bytes is refused as not
// being one.
std::string readSmallFile(const std::string &path, const std::string &what, std::uint64_t limit);

// The size of a file in bytes; a folder or a missing file is a BoxFileError.
std::uint64_t fileBytes(const std::string &path, const std::string &what);

// A file read in pieces from the start: each piece is filled completely, and
// a file that ends early is a BoxReadError, as is one that is not a regular
// file (a device, pipe or socket: no size to check, perhaps no end).
class FileReader {
public:
  FileReader(const std::string &path, const std::string &what);
  ~FileReader();
  FileReader(const FileReader &) = delete;
  FileReader &operator=(const FileReader &) = delete;

  void read(void *data, std::size_t bytes);

private:
  std::string path_, what_;
  int fd_;
};

} // namespace galevox

#endif
