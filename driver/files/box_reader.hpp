// Reads a box written by galevox or the desktop program: the 13-line info file
// and the three raw float32 component files it names.
#ifndef GALEVOX_DRIVER_FILES_BOX_READER_HPP
#define GALEVOX_DRIVER_FILES_BOX_READER_HPP

#include <stdexcept>
#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/box/box.hpp"

namespace galevox {

// Parameters recorded in an info file. The component names are returned as
// they will be opened: the files of the recorded names beside the info file.
RunParameters readInfoFile(const std::string &infoPath);

// A box given by its info file or its metadata file: the info file and the
// three component files, each checked to hold exactly nx*ny*nz floats before
// anything is allocated. When the metadata file is there (<stem>.json beside
// the info file) each component's SHA-256 must match it, and it supplies the
// compensation switch, which the info file does not record.
Box readBox(const std::string &path);

} // namespace galevox

#endif
