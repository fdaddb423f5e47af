// The run's output files: three raw little-endian float32 component files
// (x slowest, z fastest) written straight from the box buffer, and a
// 13-line info file. Any failure throws FileError naming the cause.
#ifndef GALEVOX_BOX_FILES_HPP
#define GALEVOX_BOX_FILES_HPP

#include <string>

#include "run_parameters.hpp"

namespace galevox {

// The u file name without its extension, plus ".txt".
std::string infoFileName(const std::string &uFileName);

// Sign, 10 significant digits (ties to even) as d.ddddddddd, "E+dd": 16 characters.
std::string floatField(float value);

// Writes component c (0 u, 1 v, 2 w) of the buffer: the quarter y < ny, z < nz.
void writeComponentFile(const std::string &name, const float *buffer, int component,
                        const RunParameters &p);
void writeInfoFile(const RunParameters &p);

// u, v, w files, then the info file.
void writeBoxFiles(const RunParameters &p, const float *buffer);

// The message of a FileError for a system error number: "File not found",
// "Access denied", "Disk Full", ... or the system's own text.
std::string fileErrorMessage(int errnum);

// Writes text to standard output and flushes it; a failure throws FileError.
void writeStandardOutput(const std::string &text);

} // namespace galevox

#endif
