// The hidden names a box's files are written and locked under, beside each
// file: ".STEM.PID.tmp" and ".STEM.lock". STEM is the file's own name when
// the longest hidden name still fits the file system's 255 bytes a name;
// for a longer name it is the name's start and a hash of the whole name, so
// that every valid name can be written, and the same name always gives the
// same lock (two runs see each other) and the same temporary names (a run
// finds those of a killed one). Also the check that a name fits at all.
#ifndef GALEVOX_DRIVER_FILES_HIDDEN_NAMES_HPP
#define GALEVOX_DRIVER_FILES_HIDDEN_NAMES_HPP

#include <cstddef>
#include <optional>
#include <string>

namespace galevox {

// Bytes a name may have in one folder, and a whole path (with its end byte).
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxPathBytes = 4096;

// The most bytes a hidden name adds to a name's path: "." and ".PID.tmp"
// with a 10-digit process id.
constexpr std::size_t kHiddenNameExtra = 16;

// The STEM of the hidden names of a file called `fileName` (no folder).
std::string hiddenStem(const std::string &fileName);

// The hidden name ".STEM<suffix>" beside the file `name` (folder kept).
std::string hiddenName(const std::string &name, const std::string &suffix);

// What keeps `name` from being written, or nothing: a part of the path
// longer than kMaxNameBytes, or a path whose hidden names would be longer
// than a path may be.
std::optional<std::string> nameLengthProblem(const std::string &name);

} // namespace galevox

#endif
