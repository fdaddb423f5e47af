// Refusals about the names of a box's files and their folder, before
// anything is synthesised or written.
#ifndef GALEVOX_DRIVER_FILES_BOX_FILE_CHECKS_HPP
#define GALEVOX_DRIVER_FILES_BOX_FILE_CHECKS_HPP

#include <string>

#include "driver/box/box_request.hpp"
#include "driver/box/run_parameters.hpp"

namespace galevox {

// Refusals about a box's files: component names that are empty or equal, or
// that the info file would overwrite; names that are the same file under
// different spellings (./u.bin, ../out/u.bin, a hard link), a folder, hold
// control characters (which would break the line-per-name info file) or are
// too long for a file system (driver/files/hidden_names.hpp); and what a
// format needs of the run (a .bts file needs the hub and a grid above the
// ground). Throws InputError naming the field of the offending name (the u
// field for the files named after the u file). Writes nothing.
void checkBoxFiles(const RunParameters &p, const BoxRequest &request);

// Refuses (InputError naming OutDir) a folder for a box's files whose name is
// not UTF-8 text, which the metadata file records names in, or is too long
// for a file system. Nothing for an empty name.
void checkOutputFolderName(const std::string &folder);

} // namespace galevox

#endif
