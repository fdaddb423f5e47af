// How the driver reports what the system refused: the messages of file
// errors, and checked writes to standard output.
#ifndef GALEVOX_DRIVER_BASE_FILE_ERRORS_HPP
#define GALEVOX_DRIVER_BASE_FILE_ERRORS_HPP

#include <string>

namespace galevox {

// The message of a FileError for a system error number: "File not found",
// "Access denied", "Disk Full", ... or the system's own text.
std::string fileErrorMessage(int errnum);

// Writes text to standard output and flushes it; a failure throws FileError.
void writeStandardOutput(const std::string &text);

} // namespace galevox

#endif
