// All the files of one box, claimed before the synthesis and published
// together after it: the u, v, w files, <stem>.bts, <stem>.wnd with
// <stem>.sum, each format followed by its InflowWind input file when the hub
// is known (<stem>_inflowwind.dat for the raw files, _inflowwind_bts.dat,
// _inflowwind_wnd.dat), <stem>.nc, then the info and metadata files, which
// describe the set and go in last.
#ifndef GALEVOX_DRIVER_FILES_BOX_FILE_SET_HPP
#define GALEVOX_DRIVER_FILES_BOX_FILE_SET_HPP

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/box.hpp"
#include "driver/box/box_description.hpp"
#include "driver/box/box_request.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/files/component_writer.hpp"
#include "driver/files/output_set.hpp"
#include "driver/formats/inflowwind_file.hpp"

namespace galevox {

struct BoxFile;

// One file of the set: its role in the metadata ("u", "info", ...) and name.
struct PlannedFile {
  std::string role;
  std::string name;
};

// The files a run writes, in publishing order.
std::vector<PlannedFile> plannedFiles(const RunParameters &p, const BoxRequest &request);

// For an InflowWind input file of the set, its content but the description:
// the grid, the hub, the format it reads and the data it names (relative to
// the input file). None for the other files.
std::optional<InflowWindInput> plannedInflowWindInput(const PlannedFile &file,
                                                      const RunParameters &p,
                                                      const std::optional<Hub> &hub);

// The size of a planned file in bytes: exact for the raw components and the
// .wnd file, about for the others (text files, the .bts description, the
// netCDF header; a deflated netCDF file is smaller).
std::uint64_t plannedBytes(const PlannedFile &file, const RunParameters &p);

// The stem of a box's files: the info file's name without .txt.
std::string stemOf(const std::string &uFileName);

class BoxFileSet {
public:
  // Locks every name (throws LockError when another run holds one).
  // `source`: the metadata of the box a conversion writes again, which its
  // netCDF file holds. When the metadata file is planned too (a conversion
  // into the box's own folder) it is that box's, with the new files listed in
  // it, and it is replaced by its rename alone: the box keeps a complete
  // metadata file.
  BoxFileSet(const RunParameters &p, const BoxRequest &request,
             std::optional<BoxMetadata> source = std::nullopt);

  // Writes every file of the box under its temporary name and publishes them
  // together; throws FileError naming the file.
  void write(const RunParameters &p, const BoxView &box, const BoxDescription &description);

  // Starts writing the u, v, w files on a thread of their own while the
  // box in `box` is still being made: componentFinal(c) lets component c be
  // written, and write() takes the files as written (or throws what writing
  // them threw). Does nothing without the raw format, under an address-space
  // limit, or when no thread can be started: write() then writes them itself.
  void writeComponentsAhead(const BoxView &box);
  void componentFinal(int c);

  // For boxes whose u, v, w files are written elsewhere (by the ranks of a
  // box spread over processes): their temporary names (the raw format must
  // be planned), and write() with those files complete and holding `box`,
  // which are then hashed rather than written.
  std::array<std::string, 3> componentTemporaries();
  void writeAroundComponents(const RunParameters &p, const BoxView &box,
                             const BoxDescription &description);

private:
  struct Writing;
  void writeFiles(Writing &writing, std::size_t first, std::size_t last,
                  std::vector<BoxFile> &written);
  // Writes files first to last while `earlier` completes the files before
  // them, and lists them after those: a failure of `earlier` is the one
  // reported, as it comes first in the set's order.
  void writeFilesWhile(Writing &writing, std::size_t first, std::size_t last,
                       std::vector<BoxFile> &written, const std::function<void()> &earlier);
  void writeAll(const RunParameters &p, const BoxView &box, const BoxDescription &description,
                bool componentsWritten);
  std::string netcdfMetadata(const RunParameters &p, const BoxDescription &description) const;

  std::vector<PlannedFile> planned_;
  OutputFormats formats_;
  bool replacesBox_;
  std::string metadataName_;          // of the box these files make or replace
  std::optional<BoxMetadata> source_; // of a conversion
  OutputSet files_;
  std::optional<ComponentWriter> ahead_; // after files_: stopped before the temporaries go
};

} // namespace galevox

#endif
