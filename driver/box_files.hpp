// The run's output files: three raw little-endian float32 component files
// (x slowest, z fastest) written straight from the box buffer, and a
// 13-line info file. Any failure throws FileError naming the file and cause.
#ifndef GALEVOX_BOX_FILES_HPP
#define GALEVOX_BOX_FILES_HPP

#include <string>
#include <vector>

#include "output_set.hpp"
#include "run_parameters.hpp"

namespace galevox {

// The u file name without its extension, plus ".txt".
std::string infoFileName(const std::string &uFileName);

// Sign, 10 significant digits (ties to even) as d.ddddddddd, "E+dd": 16 characters.
std::string floatField(float value);

// Writes component c (0 u, 1 v, 2 w) of the buffer, the quarter y < ny,
// z < nz, to `path`; errors name `shownName`. Synced before it returns.
void writeComponentFile(const std::string &path, const std::string &shownName, const float *buffer,
                        int component, const RunParameters &p);
void writeInfoFile(const std::string &path, const std::string &shownName, const RunParameters &p);

// The u, v, w and info file names of a run, in the order they are published.
std::vector<std::string> boxFileNames(const RunParameters &p);

// Writes the u, v, w files, then the info file, under the temporary names of
// `files` (made from boxFileNames, the info file describing the set), and
// publishes them together.
void writeBoxFiles(const RunParameters &p, const float *buffer, OutputSet &files);

// The message of a FileError for a system error number: "File not found",
// "Access denied", "Disk Full", ... or the system's own text.
std::string fileErrorMessage(int errnum);

// Writes text to standard output and flushes it; a failure throws FileError.
void writeStandardOutput(const std::string &text);

} // namespace galevox

#endif
