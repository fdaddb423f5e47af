// The metadata file beside every box, <stem>.json (stem: the info file's name
// without .txt): format "galevox-box", version 1. It records the grid, the
// tensor values exactly as the library received them, seed and compensation,
// every file with its size and SHA-256, the layout and how indices map to
// space, the design-standard inputs, the scaling and the constraints when
// used, and the command. docs/metadata.md documents the schema.
#ifndef GALEVOX_DRIVER_FORMATS_METADATA_FILE_HPP
#define GALEVOX_DRIVER_FORMATS_METADATA_FILE_HPP

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/box/box.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/box/written_file.hpp"

namespace galevox {

constexpr int kMetadataFormatVersion = 1;

// <stem>.json for a u file name.
std::string metadataFileName(const std::string &uFileName);

// A file of the box by its role: "u", "v", "w", "info", "inflowwind", ...
struct BoxFile {
  std::string role;
  WrittenFile file;
};

// The metadata as JSON text (two-space indent, one trailing line feed).
// File names are stored relative to the metadata file's folder; a netCDF
// file's entry says whether it is deflated (`netcdfDeflated`).
std::string metadataText(const std::string &metadataPath, const RunParameters &p,
                         const BoxDescription &description, const std::vector<BoxFile> &files,
                         bool netcdfDeflated = false);

// Reads a metadata file: only format version 1, every value with its type
// checked, every file name relative to the file's folder (see checkFileName in
// the source for which may lie in other folders). Throws BoxReadError naming
// the file and what is wrong, BoxFileError when it cannot be opened or read.
BoxMetadata readMetadataFile(const std::string &path);

// The metadata a dataset carries as text (a netCDF file's galevox_metadata,
// which lists no files): every check of readMetadataFile but the files'.
// Throws BoxReadError naming `source`.
BoxMetadata datasetMetadata(const std::string &source, const std::string &text);

// Whether two metadata texts describe one box: equal in everything but who
// made it (library, command) and what its run measured (the files' sizes and
// SHA-256, the scaling's factors and sigmas, the largest residual, the
// statistics). False when either is not JSON.
bool describeOneBox(const std::string &a, const std::string &b);

// The metadata file's text with `files` listed in it as well (replacing the
// entries of their roles), everything else as it was read: for a conversion
// that writes a file into the box's own folder.
std::string updatedMetadataText(const BoxMetadata &metadata, const std::vector<BoxFile> &files,
                                bool netcdfDeflated = false);

// The metadata of a box read from disk as a conversion writes it again: its
// text with the hub the conversion gives it (recorded or given anew) and the
// axes' descriptions that name the hub, everything else as it was read.
std::string convertedMetadataText(const BoxMetadata &source, const RunParameters &p,
                                  const BoxDescription &d);

} // namespace galevox

#endif
