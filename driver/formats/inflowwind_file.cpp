// The input file follows the fixed line sequence that InflowWind reads: three
// free header lines, then `value  Key  - description` lines and section lines
// in their places. Sections for other wind types carry harmless values of the
// right type, because the reader parses every one of them.
#include "driver/formats/inflowwind_file.hpp"

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>

#include "driver/base/name_text.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"

namespace galevox {
namespace {

// Nine significant digits read back as the same float.
std::string floatText(float value) {
  return formatInCLocale("%.9g", static_cast<double>(value));
}

// Indexed by the data name's place for raw files; the other sources have one name, reported under
// the u file's field.
constexpr RunField kFileFields[3] = {RunField::FileU, RunField::FileV, RunField::FileW};
// The reader ends a quoted name at a quote, takes ! and # for comments, % for
// a format and \ for a folder separator, and reads at most this many
// characters of a name.
constexpr const char *kUnreadableCharacters = "\"'!#%\\";
constexpr std::size_t kMaxNameLength = 1024;

// What data name n of an input file is, for messages.
std::string dataRole(InflowWindSource source, std::size_t n) {
  // For raw files n picks the letter and must be 0 to 2; the other sources ignore it. There is no
  // default label, so a compiler can warn when a new enumerator is not handled here.
  switch (source) {
  case InflowWindSource::RawFiles:
    return std::string(1, "uvw"[n]) + " file";
  case InflowWindSource::Bts:
    return ".bts file";
  case InflowWindSource::Wnd:
    return ".wnd file's root";
  }
  // Reached only with a value that is none of the enumerators.
  return "data file";
}

std::string quoted(const std::string &text) {
  return "\"" + text + "\"";
}

// The reader's single precision: a value it reads must be a finite float above
// 0, or the time steps and the profile come out infinite or undefined.
void checkReadableValue(double value, RunField field, const char *what, const char *unit) {
  if (!readableHubValue(value))
    throw InputError(field,
                     formatInCLocale("The %s for the InflowWind input file must be between %g and "
                                     "%g %s, which its reader's 32-bit numbers hold (got %s)",
                                     what, static_cast<double>(std::numeric_limits<float>::min()),
                                     static_cast<double>(std::numeric_limits<float>::max()), unit,
                                     shortestText(value).c_str()),
                     shortestText(value));
}

// Lays out the kinds of line the input file consists of, so that the encoder below reads as the
// list of its values. It holds a reference to the sink, which must outlive it.
class InputWriter {
public:
  explicit InputWriter(ByteSink &file) : file_(file) {}

  void line(const std::string &text) { file_.writeLine(text); }
  void section(const char *title) {
    // Pads the title line to 100 characters: "Output" makes 14 characters and gets 86 more signs.
    // A longer title gets none; without the size test the unsigned subtraction would wrap to a
    // huge count.
    const std::string text = formatInCLocale("====== %s ", title);
    line(text + std::string(text.size() < 100 ? 100 - text.size() : 0, '='));
  }
  void value(const std::string &value, const char *key, const char *description) {
    // The widths are minimums: a short value is padded so the keys line up, while a long file name
    // pushes its key to the right and is not cut.
    line(formatInCLocale("%-24s %-19s - %s", value.c_str(), key, description));
  }

private:
  ByteSink &file_;
};

} // namespace

bool readableHubValue(double value) {
  // The lower bound is the smallest normal float, so 1e-40, which a float holds only with reduced
  // precision, is refused, as are 0 and negative values. NaN fails the comparison, and 1e39 turns
  // infinite and fails the second test.
  const float stored = static_cast<float>(value);
  return stored >= std::numeric_limits<float>::min() && std::isfinite(stored);
}

bool readableExponent(double exponent) {
  // Looser than the test for hub values: 0, negative exponents and ones so small that they round
  // to 0 pass, since the power law is still defined for them.
  return std::isfinite(static_cast<float>(exponent));
}

// Stops at the first problem, names before hub values. Raw files may have at most three names
// here, because the place of a name picks both its letter and its field.
void checkInflowWindInput(const InflowWindInput &input) {
  for (std::size_t n = 0; n < input.dataFiles.size(); ++n) {
    const std::string &name = input.dataFiles[n];
    const std::string role = dataRole(input.source, n);
    const RunField field = kFileFields[input.source == InflowWindSource::RawFiles ? n : 0];
    // Finds the first offending character, which the message shows along with the whole set. The
    // names are tested as they will stand in the file, before the quotes are put around them.
    const std::size_t at = name.find_first_of(kUnreadableCharacters);
    if (at != std::string::npos)
      throw InputError(field,
                       formatInCLocale("The %s name \"%s\" holds %c, which the InflowWind "
                                       "input file's reader cannot take in a name (nor any of %s); "
                                       "choose another name",
                                       role.c_str(), name.c_str(), name[at], kUnreadableCharacters),
                       name);
    // A name of exactly 1024 characters still passes; the quotes added later are not counted.
    if (name.size() > kMaxNameLength)
      throw InputError(field,
                       formatInCLocale("The %s name as the InflowWind input file gives it "
                                       "(relative to that file) has %zu characters, more than the "
                                       "%zu its reader takes; use a shorter name or folder",
                                       role.c_str(), name.size(), kMaxNameLength),
                       name);
  }
  const Hub &hub = input.hub;
  checkReadableValue(hub.speed, RunField::HubSpeed, "hub speed", "m/s");
  checkReadableValue(hub.height, RunField::HubHeight, "hub height", "m");
  if (!readableExponent(hub.shearExponent))
    throw InputError(RunField::ShearExponent,
                     formatInCLocale("The power-law exponent for the InflowWind input file must be "
                                     "at most %g, which its reader's 32-bit numbers hold (got %g)",
                                     static_cast<double>(std::numeric_limits<float>::max()),
                                     hub.shearExponent),
                     shortestText(hub.shearExponent));
}

std::vector<std::string> namesFrom(const std::string &inputFile,
                                   const std::vector<std::string> &dataFiles) {
  // Works on the text of the paths and does not look at the disk: for the input file "out/a.dat",
  // "out/u.bin" becomes "u.bin" and "data/u.bin" becomes "../data/u.bin". An input file without a
  // folder counts as lying in ".". When one path is absolute and the other relative, no relative
  // form exists and the name stays as it is.
  const std::filesystem::path folder = std::filesystem::path(inputFile).parent_path();
  std::vector<std::string> names;
  for (const std::string &name : dataFiles)
    names.push_back(
        std::filesystem::path(name).lexically_proximate(folder.empty() ? "." : folder).string());
  return names;
}

InflowWindInput inflowWindGrid(const RunParameters &p) {
  InflowWindInput input;
  input.nx = p.pointsLong;
  input.ny = p.pointsWide;
  input.nz = p.pointsHigh;
  // The same spacing(p) feeds the full-field profile and the metadata file, so all of them state
  // one grid.
  const std::array<float, 3> d = spacing(p);
  input.dx = d[0];
  input.dy = d[1];
  input.dz = d[2];
  return input;
}

namespace {

// What the header and the data sections say for each source.
struct SourceText {
  const char *format;   // the header's name of the format
  const char *windType; // WindType's description
};

SourceText sourceText(InflowWindSource source) {
  // Raw files leave the switch and share the return at the end, which also gives every path a
  // value.
  switch (source) {
  case InflowWindSource::Bts:
    return {"a .bts file (WindType 3)", "3: full-field binary .bts file"};
  case InflowWindSource::Wnd:
    return {"a .wnd file with its summary (WindType 4)", "4: Bladed-style .wnd and .sum files"};
  case InflowWindSource::RawFiles:
    break;
  }
  return {"three raw files (WindType 5)", "5: three raw binary files, one per component"};
}

} // namespace

// The check runs before the first line is written, so a refused input puts nothing into the sink.
// The order of the lines below is part of the format: the reader goes by position, so a line
// added, dropped or moved shifts the meaning of those after it. Raw files need three data names,
// the other sources one.
void encodeInflowWindFile(ByteSink &file, const InflowWindInput &input) {
  checkInflowWindInput(input);
  const InflowWindSource source = input.source;
  const bool raw = source == InflowWindSource::RawFiles;
  // The other sources' lines carry "unused": the reader parses every line.
  const auto dataName = [&](InflowWindSource of, std::size_t n) {
    // The name is looked up only when the line belongs to the box's own source. A .bts input with
    // its single name therefore never asks for names 1 and 2 on the raw files' lines.
    return quoted(source == of ? input.dataFiles.at(n) : "unused");
  };
  const SourceText text = sourceText(source);
  InputWriter out(file);
  // Shortest texts ("0.2", not "0.20000000000000001") read back as the same doubles.
  const std::string hubHeight = shortestText(input.hub.height);
  // The hub speed goes into three places, the steady wind, the raw files' mean profile and the
  // lidar reference; one text keeps them equal.
  const std::string hubSpeed = shortestText(input.hub.speed);
  const std::string exponent = shortestText(input.hub.shearExponent);

  out.line(
      formatInCLocale("------- InflowWind input file: a Galevox box as %s -------", text.format));
  // The second of the three free header lines, the section title after it being the third. A line
  // break inside the description would push every later value one line down.
  out.line(singleLine(input.description));
  out.section("Wind type and output points");
  out.value("False", "Echo", "echo the input to <RootName>.ech (flag)");
  // The enumerator's number is written as it is, 3 for a .bts file, so renumbering the enum would
  // change which wind type is read.
  out.value(std::to_string(static_cast<int>(source)), "WindType", text.windType);
  out.value("0", "PropagationDir", "direction of propagation (deg)");
  out.value("0", "VFlowAng", "upflow angle (deg)");
  out.value("False", "VelInterpCubic", "cubic interpolation in time (flag)");
  // One point, so each of the three lists below holds one number. It lies at X = 0, Y = 0 and the
  // hub height, and the output channels at the end refer to it.
  out.value("1", "NWindVel", "number of points for the Wind*Vel* outputs");
  out.value("0", "WindVxiList", "their X (m)");
  out.value("0", "WindVyiList", "their Y (m)");
  out.value(hubHeight, "WindVziList", "their Z (m): the hub");
  out.section("Steady wind (WindType 1, unused)");
  out.value(hubSpeed, "HWindSpeed", "horizontal wind speed (m/s)");
  out.value(hubHeight, "RefHt", "reference height (m)");
  out.value(exponent, "PLexp", "power-law exponent (-)");
  out.section("Uniform wind file (WindType 2, unused)");
  out.value("\"unused\"", "FileName_Uni", "uniform wind file");
  out.value(hubHeight, "RefHt_Uni", "reference height (m)");
  out.value("1", "RefLength", "reference length for linear shear (m)");
  // Only the title shows which section is in use; the lines under it are written for each source.
  out.section(source == InflowWindSource::Bts ? "The box: a full-field binary .bts file"
                                              : "Binary full-field file (WindType 3, unused)");
  out.value(dataName(InflowWindSource::Bts, 0), "FileName_BTS", ".bts file, relative to this file");
  out.section(source == InflowWindSource::Wnd
                  ? "The box: <FilenameRoot>.wnd and <FilenameRoot>.sum"
                  : "Bladed-style full-field files (WindType 4 and 7, unused)");
  out.value(dataName(InflowWindSource::Wnd, 0), "FilenameRoot",
            "root name of the .wnd and .sum files, relative to this file");
  out.value("False", "TowerFile", "tower file present (flag)");
  out.section(raw ? "The box: three raw files of 4-byte floats, x slowest, z fastest"
                  : "Three raw files (WindType 5, unused); the box's grid");
  out.value(dataName(InflowWindSource::RawFiles, 0), "FileName_u", "u file, relative to this file");
  out.value(dataName(InflowWindSource::RawFiles, 1), "FileName_v", "v file, relative to this file");
  out.value(dataName(InflowWindSource::RawFiles, 2), "FileName_w", "w file, relative to this file");
  // Written for each source although only the raw files depend on it, because a .bts or .wnd file
  // carries its own grid.
  out.value(std::to_string(input.nx), "nx", "points along x (-)");
  out.value(std::to_string(input.ny), "ny", "points along y (-)");
  out.value(std::to_string(input.nz), "nz", "points along z (-)");
  // The spacings go through floatText, not shortestText, because they are floats: nine digits are
  // enough to bring back the same float.
  out.value(floatText(input.dx), "dx", "spacing along x (m)");
  out.value(floatText(input.dy), "dy", "spacing along y (m)");
  out.value(floatText(input.dz), "dz", "spacing along z (m)");
  out.value(hubHeight, "RefHt_HAWC", "height of the grid's vertical centre: the hub (m)");
  out.section(raw ? "Scaling: none, the box is used as written"
                  : "Scaling of the raw files (unused): the file holds the box as written");
  // Method 0 leaves the box alone, so the factors of 1 and the deviations of 0 after it only fill
  // their lines.
  out.value("0", "ScaleMethod", "0: no scaling");
  out.value("1", "SFx", "u scale factor (-), unused");
  out.value("1", "SFy", "v scale factor (-), unused");
  out.value("1", "SFz", "w scale factor (-), unused");
  out.value("0", "SigmaFx", "u standard deviation (m/s), unused");
  out.value("0", "SigmaFy", "v standard deviation (m/s), unused");
  out.value("0", "SigmaFz", "w standard deviation (m/s), unused");
  out.section(raw ? "Mean wind profile, added to u"
                  : "Mean wind profile of the raw files (unused): the file's u includes it");
  // URef applies at RefHt_HAWC, so the reader adds URef * (Z / RefHt)^PLExp to u. With 10 m/s at
  // 100 m and an exponent of 0.2, a point at 50 m gets about 8.7 m/s.
  out.value(hubSpeed, "URef", "mean speed at the hub, also the frozen-turbulence speed (m/s)");
  out.value("2", "WindProfile", "2: power law");
  out.value(exponent, "PLExp_HAWC", "power-law exponent (-)");
  out.value("0.03", "Z0", "roughness length (m), unused by the power law");
  out.value("0", "XOffset", "shift of the box along x (m)");
  out.section("Lidar: none");
  // Sensor type 0 switches the lidar off; the remaining lines of the section hold numbers that
  // parse and have no effect.
  out.value("0", "SensorType", "0: no lidar");
  out.value("0", "NumPulseGate", "range gates (-)");
  out.value("30", "PulseSpacing", "distance between range gates (m)");
  out.value("0", "NumBeam", "beams (-)");
  out.value("0", "FocalDistanceX", "beam focal distances along x (m)");
  out.value("0", "FocalDistanceY", "beam focal distances along y (m)");
  out.value("0", "FocalDistanceZ", "beam focal distances along z (m)");
  // Three numbers on one line, where the focal distances above take a line for each axis.
  out.value("0 0 0", "RotorApexOffsetPos", "lidar offset from the hub (m)");
  out.value(hubSpeed, "URefLid", "reference speed for the lidar (m/s)");
  out.value("0.25", "MeasurementInterval", "time between measurements (s)");
  out.value("False", "LidRadialVel", "radial component instead of x (flag)");
  out.value("1", "ConsiderHubMotion", "hub motion affects the lidar (-)");
  out.section("Output");
  out.value("False", "SumPrint", "summary to <RootName>.IfW.sum (flag)");
  // The channel list has no count: the reader takes one quoted name a line until a line that
  // starts with END, so new channels belong before that line. Wind1 is the first output point,
  // here the hub.
  out.line("                         OutList             - output channels, one a line:");
  out.line("\"Wind1VelX\"                u at the hub (m/s)");
  out.line("\"Wind1VelY\"                v at the hub (m/s)");
  out.line("\"Wind1VelZ\"                w at the hub (m/s)");
  out.line("END of the output channels");
}

} // namespace galevox
