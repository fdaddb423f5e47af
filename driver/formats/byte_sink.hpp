// Where an encoder puts a file's bytes, in file order. The encoders of this
// floor know nothing of files: driver/files publishes what they encode (a
// hidden temporary file, hashed, synced and renamed) or hashes it, and a
// StringSink keeps it in memory.
#ifndef GALEVOX_DRIVER_FORMATS_BYTE_SINK_HPP
#define GALEVOX_DRIVER_FORMATS_BYTE_SINK_HPP

#include <cstddef>
#include <string>

namespace galevox {

class ByteSink {
public:
  virtual void write(const void *data, std::size_t bytes) = 0;

  // The line and a line feed.
  void writeLine(const std::string &line) {
    const std::string text = line + "\n";
    write(text.data(), text.size());
  }

protected:
  ~ByteSink() = default;
};

class StringSink final : public ByteSink {
public:
  void write(const void *data, std::size_t bytes) override {
    bytes_.append(static_cast<const char *>(data), bytes);
  }
  const std::string &bytes() const { return bytes_; }

private:
  std::string bytes_;
};

} // namespace galevox

#endif
