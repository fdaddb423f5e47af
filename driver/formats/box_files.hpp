// The run's output files: three raw little-endian float32 component files
// (x slowest, z fastest) written straight from the box buffer, and a
// 13-line info file. Any failure throws FileError naming the file and cause.
#ifndef GALEVOX_DRIVER_FORMATS_BOX_FILES_HPP
#define GALEVOX_DRIVER_FORMATS_BOX_FILES_HPP

#include <string>

#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/formats/output_file.hpp"

namespace galevox {

// The u file name without its extension, plus ".txt".
std::string infoFileName(const std::string &uFileName);

// Sign, 10 significant digits (ties to even) as d.ddddddddd, "E+dd": 16 characters.
std::string floatField(float value);

// Writes component c (0 u, 1 v, 2 w) of the box to `path`, row by row;
// errors name `shownName`. Synced before it returns.
WrittenFile writeComponentFile(const std::string &path, const std::string &shownName,
                               const BoxView &box, int component);
// What writeComponentFile would report for a component file that already
// holds the component: its size and SHA-256.
WrittenFile describeComponentFile(const std::string &shownName, const BoxView &box, int component);
WrittenFile writeInfoFile(const std::string &path, const std::string &shownName,
                          const RunParameters &p);

} // namespace galevox

#endif
