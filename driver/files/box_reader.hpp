// Reads a box written by galevox or the desktop program: the 13-line info file,
// the three raw float32 component files it names and, when there is one, the
// metadata file. Every front end reads boxes through this one reader: the
// command line's convert, galevox-validate and the Python package's load.
//
// Where the files are: the info file records the component names as the run
// was given them (relative to the run's working folder, or absolute), and it
// is named after the u file, so it sits beside it. Each component is found at
// its recorded place relative to the u file's recorded folder, taken from the
// info file's own folder: a box whose components the run put into several
// folders (--u uu/x_u.bin --v vv/x_v.bin) is read as written, and a folder
// that was moved or copied whole is read where it is now. The metadata file
// (<stem>.json beside the info file) names every file relative to its folder:
// the info file and the u file beside it, v and w where the info file places
// them; names that are absolute, or that the info file does not agree with,
// are refused.
//
// What is checked before any component is used: the info file is a box's;
// with a metadata file, that the metadata file is this box's (it lists this
// info file), its grid, tensor and seed equal the info file's, the info
// file's size and SHA-256 match it, and it lists the component files the info
// file names; each component holds exactly nx*ny*nz floats (before anything is
// allocated) and, with a metadata file, has its recorded size and SHA-256.
//
// Errors: BoxReadError when the content is wrong (an input error), BoxFileError
// when a file cannot be opened or read (an I/O failure, missing files too).
#ifndef GALEVOX_DRIVER_FILES_BOX_READER_HPP
#define GALEVOX_DRIVER_FILES_BOX_READER_HPP

#include <optional>
#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/box/box.hpp"

namespace galevox {

// Parameters recorded in an info file, the component names as they will be
// opened (see above). Checks the info file alone.
RunParameters readInfoFile(const std::string &infoPath);

// The metadata file that belongs beside an info file: <stem>.json for <stem>.txt.
std::string metadataFileBeside(const std::string &infoPath);

// A box on disk with everything but the components' content checked.
struct BoxOnDisk {
  std::string infoFile;
  RunParameters parameters; // file names as opened; the compensation of the metadata file
  std::optional<BoxMetadata> metadata;
};

// The box given by its info file or its metadata file: the checks above, the
// components' SHA-256 included (read in pieces, not kept), so that the files
// can be used as they are (the Python package maps them into memory).
BoxOnDisk checkBox(const std::string &path);

// The box given by its info file or its metadata file, read into memory with
// all the checks above.
Box readBox(const std::string &path);

} // namespace galevox

#endif
