// One output file being written: every call checked, the bytes counted and
// hashed (SHA-256) on the way, so the metadata file can record them without
// reading the file back. Buffered in 64 KiB blocks: a component file arrives
// row by row, and a system call per row costs more than the copying; a larger
// buffer only adds to the peak memory while a component is written during
// the synthesis.
#ifndef GALEVOX_DRIVER_FORMATS_OUTPUT_FILE_HPP
#define GALEVOX_DRIVER_FORMATS_OUTPUT_FILE_HPP

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "driver/box/written_file.hpp"

namespace galevox {

class Sha256;

// Opened (created or emptied) at `path`; errors throw FileError naming
// `shownName`, the file as the user knows it. The destructor closes it
// unchecked on the error path; close() is the checked, synced close of a
// finished file.
class OutputFile {
public:
  OutputFile(const std::string &path, const std::string &shownName, const char *mode = "wb");
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  void write(const void *data, std::size_t bytes);
  void writeLine(const std::string &line);
  WrittenFile close();

private:
  [[noreturn]] void fail(int errnum) const;

  std::unique_ptr<char[]> buffer_; // outlives file_, which closes first
  std::FILE *file_;
  std::string shownName_;
  std::uint64_t bytes_ = 0;
  std::unique_ptr<Sha256> digest_;
};

} // namespace galevox

#endif
