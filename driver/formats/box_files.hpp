// The raw format: three little-endian float32 component files (x slowest,
// z fastest), encoded straight from the box buffer, and a 13-line info file.
#ifndef GALEVOX_DRIVER_FORMATS_BOX_FILES_HPP
#define GALEVOX_DRIVER_FORMATS_BOX_FILES_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/formats/byte_sink.hpp"

namespace galevox {

// The u file name without its extension, plus ".txt".
std::string infoFileName(const std::string &uFileName);

// Sign, 10 significant digits (ties to even) as d.ddddddddd, "E+dd": 16 characters.
std::string floatField(float value);

// The bytes of one component file: nx x-planes of ny rows of nz floats, one
// after the other; nothing when they do not fit in 64 bits.
std::optional<std::uint64_t> componentFileBytes(const RunParameters &p);

// Where x-plane i starts in a component file.
inline std::uint64_t componentPlaneOffset(const RunParameters &p, std::int64_t i) {
  return static_cast<std::uint64_t>(i) * sizeof(float) * static_cast<std::uint64_t>(p.pointsWide) *
         static_cast<std::uint64_t>(p.pointsHigh);
}

// The box whose components lie in memory as three component files hold them
// (read or mapped whole).
template <typename Value>
BasicBoxView<Value> componentFilesView(const RunParameters &p, std::array<Value *, 3> components) {
  return BasicBoxView<Value>::ofComponents(p, components);
}

// X-plane i of component c (0 u, 1 v, 2 w) as the component file holds it.
void encodeComponentPlane(ByteSink &file, const BoxView &box, int component, std::ptrdiff_t i);
// Component c of the box, plane by plane.
void encodeComponentFile(ByteSink &file, const BoxView &box, int component);
void encodeInfoFile(ByteSink &file, const RunParameters &p);

// An info file's text as its reader takes it apart; refuses (BoxReadError
// naming `path`, with the line) a text that is not an info file or a field
// that is not one.
class InfoFileText {
public:
  InfoFileText(std::string path, const std::string &text);

  // The u, v, w names as the run wrote them.
  std::array<std::string, 3> fileNames() const;
  // The grid, tensor and seed it records (no file names): a grid of no
  // points is refused.
  RunParameters values() const;

private:
  const std::string &line(int number) const { return lines_[static_cast<std::size_t>(number - 1)]; }
  std::string after(int number, const char *label) const;
  float floatAfter(int number, const char *label) const;
  std::int32_t integerAfter(int number, const char *label) const;

  std::string path_;
  std::vector<std::string> lines_;
};

} // namespace galevox

#endif
