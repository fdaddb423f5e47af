// One output file being written under its temporary name: every call
// checked, the bytes counted and hashed (SHA-256) on the way, so the metadata
// file can record them without reading the file back. Buffered in 64 KiB
// blocks: a component file arrives row by row, and a system call per row
// costs more than the copying; a larger buffer only adds to the peak memory
// while a component is written during the synthesis.
#ifndef GALEVOX_DRIVER_FILES_OUTPUT_FILE_HPP
#define GALEVOX_DRIVER_FILES_OUTPUT_FILE_HPP

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "driver/base/sha256.hpp"
#include "driver/box/written_file.hpp"
#include "driver/formats/byte_sink.hpp"

namespace galevox {

// Counts and hashes the bytes an encoder gives: the record of a file, or of
// one on disk that holds those bytes already.
class DigestSink final : public ByteSink {
public:
  void write(const void *data, std::size_t bytes) override {
    digest_.update(data, bytes);
    bytes_ += bytes;
  }
  // The record under `shownName`; the sink is spent afterwards.
  WrittenFile record(const std::string &shownName) { return {shownName, bytes_, digest_.hex()}; }

private:
  Sha256 digest_;
  std::uint64_t bytes_ = 0;
};

// Opened (created or emptied) at `path`; errors throw FileError naming
// `shownName`, the file as the user knows it. The destructor closes it
// unchecked on the error path; close() is the checked, synced close of a
// finished file.
class OutputFile final : public ByteSink {
public:
  OutputFile(const std::string &path, const std::string &shownName);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  void write(const void *data, std::size_t bytes) override;
  WrittenFile close();

private:
  [[noreturn]] void fail(int errnum) const;

  std::unique_ptr<char[]> buffer_; // outlives file_, which closes first
  std::FILE *file_;
  std::string shownName_;
  DigestSink digest_;
};

// Writes at `path` what `encode` puts in the file, closed and synced. The
// file is created at the encoder's first byte: an encoder that refuses its
// input before it writes (a box a format cannot hold) leaves no file.
WrittenFile writeEncodedFile(const std::string &path, const std::string &shownName,
                             const std::function<void(ByteSink &)> &encode);

// The record of a file a library wrote at `path` by itself (netCDF), read
// back for its size and SHA-256, and synced like every other output file.
WrittenFile recordLibraryFile(const std::string &path, const std::string &shownName);

} // namespace galevox

#endif
