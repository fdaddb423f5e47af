#include "driver/files/box_file_set.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>

#include "driver/base/library_version.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/base/test_pause.hpp"
#include "driver/files/output_file.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/bts_file.hpp"
#include "driver/formats/description_line.hpp"
#include "driver/formats/inflowwind_file.hpp"
#include "driver/formats/metadata_file.hpp"
#include "driver/formats/netcdf/netcdf_file.hpp"
#include "driver/formats/wnd_file.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

constexpr const char *kComponentRoles[3] = {"u", "v", "w"};

std::vector<std::string> namesOf(const std::vector<PlannedFile> &planned) {
  std::vector<std::string> names;
  for (const PlannedFile &file : planned)
    names.push_back(file.name);
  return names;
}

// Under an address-space limit a thread's stack and heap would take room that
// the synthesis may need, and the run's memory check does not count them: the
// files are then written one after the other on the calling thread.
bool threadsMayBeAdded() {
  struct rlimit addressSpace {};
  return getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur == RLIM_INFINITY;
}

// Runs `work` on a thread of its own when one may be started, else when its
// result is asked for.
std::future<void> runBeside(const std::function<void()> &work) {
  if (threadsMayBeAdded())
    try {
      return std::async(std::launch::async, work);
    } catch (const std::system_error &) {
      // No thread to spare (the process limit of threads).
    }
  return std::async(std::launch::deferred, work);
}

bool sameFile(const fs::path &a, const fs::path &b) {
  return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

// The files of the box that the metadata file `metadataName` describes, the
// metadata file included, that the new set does not write: those that lie
// beside the metadata file and still have the size it recorded, so that only
// that box's own files are ever removed.
std::vector<std::string> previousSetLeftovers(const std::string &metadataName,
                                              const std::vector<PlannedFile> &planned) {
  std::error_code error;
  if (!fs::is_regular_file(metadataName, error))
    return {};
  BoxMetadata previous;
  try {
    previous = readMetadataFile(metadataName);
  } catch (const BoxReadError &) {
    return {}; // not a box's metadata: nothing is known to belong to it
  }
  const auto written = [&](const fs::path &name) {
    return std::any_of(planned.begin(), planned.end(),
                       [&](const PlannedFile &file) { return sameFile(file.name, name); });
  };
  const fs::path folder = fs::absolute(metadataName).lexically_normal().parent_path();
  std::vector<std::string> leftovers;
  for (const auto &[role, file] : previous.files) {
    const fs::path name(file.name);
    if (!written(name) && fs::absolute(name).lexically_normal().parent_path() == folder &&
        fs::is_regular_file(name, error) && fs::file_size(name, error) == file.bytes)
      leftovers.push_back(file.name);
  }
  if (!written(metadataName))
    leftovers.push_back(metadataName);
  return leftovers;
}

} // namespace

std::string stemOf(const std::string &uFileName) {
  const std::string info = infoFileName(uFileName);
  return info.substr(0, info.size() - 4);
}

std::vector<PlannedFile> plannedFiles(const RunParameters &p, const BoxRequest &request) {
  const OutputFormats &formats = request.formats;
  const bool hub = request.description.hub.has_value();
  const std::string stem = stemOf(p.fileNames[0]);
  std::vector<PlannedFile> planned;
  if (formats.raw) {
    planned = {{"u", p.fileNames[0]}, {"v", p.fileNames[1]}, {"w", p.fileNames[2]}};
    if (hub)
      planned.push_back({"inflowwind", stem + "_inflowwind.dat"});
  }
  if (formats.bts) {
    planned.push_back({"bts", stem + ".bts"});
    if (hub)
      planned.push_back({"inflowwind_bts", stem + "_inflowwind_bts.dat"});
  }
  if (formats.wnd) {
    planned.push_back({"wnd", stem + ".wnd"});
    planned.push_back({"wnd_summary", stem + ".sum"});
    if (hub)
      planned.push_back({"inflowwind_wnd", stem + "_inflowwind_wnd.dat"});
  }
  if (formats.netcdf)
    planned.push_back({"netcdf", stem + ".nc"});
  if (formats.raw)
    planned.push_back({"info", stem + ".txt"});
  if (request.metadata)
    planned.push_back({"metadata", stem + ".json"});
  return planned;
}

std::uint64_t plannedBytes(const PlannedFile &file, const RunParameters &p) {
  const std::uint64_t points = pointCount(p);
  constexpr std::uint64_t kTextFile = 4096, kNetcdfHeader = 16384;
  if (file.role == "u" || file.role == "v" || file.role == "w")
    return 4 * points;
  if (file.role == "bts")
    return 70 + 200 + 6 * points;
  if (file.role == "wnd")
    return 104 + 6 * points;
  if (file.role == "netcdf")
    return 12 * points +
           8 * static_cast<std::uint64_t>(p.pointsLong + p.pointsWide + p.pointsHigh + 6) +
           kNetcdfHeader;
  return kTextFile;
}

std::optional<InflowWindInput> plannedInflowWindInput(const PlannedFile &file,
                                                      const RunParameters &p,
                                                      const std::optional<Hub> &hub) {
  const std::string stem = stemOf(p.fileNames[0]);
  const std::pair<const char *, std::pair<InflowWindSource, std::vector<std::string>>> sources[] = {
      {"inflowwind",
       {InflowWindSource::RawFiles, {p.fileNames[0], p.fileNames[1], p.fileNames[2]}}},
      {"inflowwind_bts", {InflowWindSource::Bts, {stem + ".bts"}}},
      {"inflowwind_wnd", {InflowWindSource::Wnd, {stem}}}};
  for (const auto &[role, source] : sources)
    if (file.role == role && hub) {
      InflowWindInput input = inflowWindGrid(p);
      input.source = source.first;
      input.dataFiles = namesFrom(file.name, source.second);
      input.hub = *hub;
      return input;
    }
  return std::nullopt;
}

BoxFileSet::BoxFileSet(const RunParameters &p, const BoxRequest &request,
                       std::optional<BoxMetadata> source)
    : planned_(plannedFiles(p, request)), formats_(request.formats),
      replacesBox_(request.replacesBox), metadataName_(metadataFileName(p.fileNames[0])),
      source_(std::move(source)),
      files_(namesOf(planned_),
             (request.formats.raw ? 1 : 0) + (request.metadata && !source_ ? 1 : 0)) {}

void BoxFileSet::write(const RunParameters &p, const BoxView &box,
                       const BoxDescription &description) {
  writeAll(p, box, description, false);
}

std::array<std::string, 3> BoxFileSet::componentTemporaries() {
  std::array<std::string, 3> names;
  for (std::size_t f = 0; f < planned_.size(); ++f)
    for (int c = 0; c < 3; ++c)
      if (planned_[f].role == kComponentRoles[c])
        names[c] = files_.temporaryName(f);
  if (names[0].empty())
    throw std::logic_error("the u, v, w files are not planned");
  return names;
}

void BoxFileSet::writeComponentsAhead(const BoxView &box) {
  if (!formats_.raw || !threadsMayBeAdded())
    return;
  const std::array<std::string, 3> paths = componentTemporaries();
  std::array<ComponentTarget, 3> targets;
  for (int c = 0; c < 3; ++c)
    targets[c] = {paths[c], planned_[c].name}; // the raw format plans u, v, w first
  try {
    ahead_.emplace(box, std::move(targets));
  } catch (const std::system_error &) {
    // No thread to spare (the process limit of threads): the files are
    // written after the synthesis, as without the thread.
  } catch (const std::bad_alloc &) {
  }
}

void BoxFileSet::componentFinal(int c) {
  if (ahead_)
    ahead_->release(c);
}

void BoxFileSet::writeAroundComponents(const RunParameters &p, const BoxView &box,
                                       const BoxDescription &description) {
  writeAll(p, box, description, true);
}

// The metadata the netCDF file holds: the run's, or for a conversion the
// source box's (with the hub the conversion gives it).
std::string BoxFileSet::netcdfMetadata(const RunParameters &p,
                                       const BoxDescription &description) const {
  return source_ ? convertedMetadataText(*source_, p, description)
                 : metadataText(metadataName_, p, description, {});
}

// What writing one set's files carries from file to file.
struct BoxFileSet::Writing {
  const RunParameters &p;
  BoxView box;
  const BoxDescription &description;
  bool componentsWritten;
  std::string descriptionLine;
  std::optional<std::array<WrittenFile, 3>> writtenAhead{};
  std::optional<WndEncoding> wnd{};              // the .wnd file's, for its summary file
  std::string inflowWindLine{};                  // with the box's sigma, for the input files
  std::optional<std::array<double, 3>> sigmas{}; // the box's, once

  const std::array<double, 3> &boxSigmas() {
    if (!sigmas)
      sigmas = componentSigmas(box);
    return *sigmas;
  }
};

void BoxFileSet::writeFiles(Writing &w, std::size_t first, std::size_t last,
                            std::vector<BoxFile> &written) {
  const RunParameters &p = w.p;
  const BoxDescription &description = w.description;
  for (std::size_t f = first; f < last; ++f) {
    const PlannedFile &file = planned_[f];
    const std::string &path = files_.temporaryName(f);
    std::optional<InflowWindInput> inflowWind = plannedInflowWindInput(file, p, description.hub);
    const auto encoded = [&](const std::function<void(ByteSink &)> &encode) {
      written.push_back({file.role, writeEncodedFile(path, file.name, encode)});
    };
    if (file.role == "metadata") {
      const std::string text =
          source_ ? updatedMetadataText(*source_, written, formats_.compress)
                  : metadataText(file.name, p, description, written, formats_.compress);
      writeEncodedFile(path, file.name,
                       [&](ByteSink &json) { json.write(text.data(), text.size()); });
      continue;
    }
    if (file.role == "info")
      encoded([&](ByteSink &out) { encodeInfoFile(out, p); });
    else if (file.role == "bts")
      encoded([&](ByteSink &out) {
        encodeBtsFile(out, p, w.box, {*description.hub, w.descriptionLine}, w.boxSigmas());
      });
    else if (file.role == "wnd") {
      const WndEncoding &encoding =
          w.wnd.emplace(wndEncoding(p, w.box, *description.hub, w.boxSigmas()));
      encoded([&](ByteSink &out) {
        encodeWndFile(out, p, w.box, {*description.hub, w.descriptionLine}, encoding);
      });
    } else if (file.role == "wnd_summary")
      encoded([&](ByteSink &out) {
        encodeWndSummary(out, {*description.hub, w.descriptionLine}, *w.wnd);
      });
    else if (file.role == "netcdf") {
      writeNetcdfFile(path, file.name, p, w.box,
                      {netcdfMetadata(p, description), formats_.compress});
      written.push_back({file.role, recordLibraryFile(path, file.name)});
    } else if (inflowWind) {
      if (w.inflowWindLine.empty()) {
        const std::array<double, 3> &sigma = w.boxSigmas();
        w.inflowWindLine =
            w.descriptionLine + formatInCLocale("; sigma u v w of the box: %.6g %.6g %.6g m/s",
                                                sigma[0], sigma[1], sigma[2]);
      }
      inflowWind->description = w.inflowWindLine;
      encoded([&](ByteSink &out) { encodeInflowWindFile(out, *inflowWind); });
    } else if (w.writtenAhead)
      written.push_back({file.role, (*w.writtenAhead)[f]});
    else if (w.componentsWritten) {
      // Written by the ranks of a distributed box: the record of what they hold.
      DigestSink digest;
      encodeComponentFile(digest, w.box, static_cast<int>(f));
      written.push_back({file.role, digest.record(file.name)});
    } else
      encoded([&](ByteSink &out) { encodeComponentFile(out, w.box, static_cast<int>(f)); });
    testPausePoint("file");
  }
}

void BoxFileSet::writeFilesWhile(Writing &w, std::size_t first, std::size_t last,
                                 std::vector<BoxFile> &written,
                                 const std::function<void()> &earlier) {
  std::vector<BoxFile> later;
  std::exception_ptr failure;
  try {
    writeFiles(w, first, last, later);
  } catch (...) {
    failure = std::current_exception();
  }
  earlier();
  if (failure)
    std::rethrow_exception(failure);
  written.insert(written.end(), later.begin(), later.end());
}

void BoxFileSet::writeAll(const RunParameters &p, const BoxView &box,
                          const BoxDescription &description, bool componentsWritten) {
  Writing w{p, box, description, componentsWritten, boxDescriptionLine(p, description)};
  if (description.statistics)
    w.sigmas = description.statistics->sigma;
  const auto indexOf = [this](const char *role) {
    return static_cast<std::size_t>(
        std::find_if(planned_.begin(), planned_.end(),
                     [role](const PlannedFile &file) { return file.role == role; }) -
        planned_.begin());
  };
  const std::size_t netcdf = indexOf("netcdf");
  std::vector<BoxFile> written;
  const auto writeFilesBeforeNetcdf = [&] {
    if (!ahead_) {
      writeFiles(w, 0, netcdf, written);
      return;
    }
    // The files after u, v, w need only their names, so they are written
    // while the writer thread finishes the last component; the metadata file
    // lists them all and waits.
    const std::size_t listing = std::min(netcdf, indexOf("metadata"));
    writeFilesWhile(w, 3, listing, written, [&] {
      w.writtenAhead = ahead_->finish();
      writeFiles(w, 0, 3, written);
    });
    writeFiles(w, listing, netcdf, written);
  };
  if (netcdf == planned_.size()) {
    writeFilesBeforeNetcdf();
  } else {
    // The netCDF file takes longest and needs nothing the files before it
    // write, so they are written on a thread beside it. netCDF stays on this
    // thread: HDF5's memory is reused from box to box of a batch only when
    // it is allocated on the same thread.
    for (std::size_t f = 0; f < netcdf; ++f)
      files_.temporaryName(f); // here: naming a file registers it for removal
    std::future<void> before = runBeside(writeFilesBeforeNetcdf);
    writeFilesWhile(w, netcdf, netcdf + 1, written, [&] { before.get(); });
    writeFiles(w, netcdf + 1, planned_.size(), written);
  }
  const std::vector<std::string> leftovers =
      replacesBox_ ? previousSetLeftovers(metadataName_, planned_) : std::vector<std::string>();
  files_.commit();
  for (const std::string &name : leftovers)
    std::remove(name.c_str()); // a file that stays is only what stayed before
}

} // namespace galevox
