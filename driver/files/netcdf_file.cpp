/*
 * Writes a box's velocities, coordinates and parameters to one netCDF-4 file and returns its size
 * and SHA-256. writeNetcdfFile() defines dimensions, variables and attributes first, ends the
 * definitions, writes the coordinates and then the velocities one x-plane at a time, closes the
 * file and reads it back for the hash. NetcdfWriter::check() turns a bad status into a FileError,
 * and the writer's open_ and failed_ flags then decide in its destructor how an unfinished file is
 * dropped. The raw columns run against y, so each plane is reversed along j on the way.
 */
#include "driver/files/netcdf_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "driver/base/file_errors.hpp"
#include "driver/base/library_version.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/netcdf_library.hpp"
#include "driver/files/sha256.hpp"

namespace galevox {
namespace {

constexpr const char *kVelocityNames[3] = {"uvel", "vvel", "wvel"};
constexpr const char *kVelocityLongNames[3] = {"streamwise velocity fluctuation",
                                               "lateral velocity fluctuation",
                                               "vertical velocity fluctuation"};
constexpr int kDeflateLevel = 4;

// One open netCDF file: every call checked, the file aborted when an error
// leaves it open, and released when even that fails.
class NetcdfWriter {
public:
  NetcdfWriter(const std::string &path, const std::string &shownName)
      : nc_(netcdfLibrary(shownName)), path_(path), shownName_(shownName) {
    // netCDF-4 reports every failure to create a file as EACCES; creating it
    // first tells a missing folder or a full disk from a refused permission.
    std::FILE *probe = std::fopen(path.c_str(), "wb");
    if (probe == nullptr)
      throw FileError(fileErrorMessage(errno), shownName_);
    std::fclose(probe);
    // NC_CLOBBER is needed because the probe has just left an empty file at this path.
    check(nc_.create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &ncid_));
    open_ = true;
  }
  // Cleans up only when close() was not called, as when an exception unwinds writeNetcdfFile().
  // The test of failed_ comes first so that abort is not called after a failed check.
  ~NetcdfWriter() {
    if (!open_)
      return;
    // After a failed write netCDF's abort can crash inside HDF5.
    if (failed_ || nc_.abort(ncid_) != NC_NOERR)
      releaseFailedFile(path_);
  }
  NetcdfWriter(const NetcdfWriter &) = delete;
  NetcdfWriter &operator=(const NetcdfWriter &) = delete;

  int id() const { return ncid_; }
  const NetcdfLibrary &functions() const { return nc_; }

  // Positive netCDF status codes are system error numbers.
  void check(int status) {
    if (status == NC_NOERR)
      return;
    failed_ = true;
    throw FileError(status > 0 ? fileErrorMessage(status) : nc_.strerror(status), shownName_);
  }

  int dimension(const char *name, std::size_t length) {
    int id = 0;
    check(nc_.defineDimension(ncid_, name, length, &id));
    return id;
  }
  // The order of the ids is the storage order, the last varying fastest: xDim, yDim, zDim puts
  // neighbouring z values next to each other. N comes from the array, so the rank cannot disagree
  // with the ids.
  template <std::size_t N>
  int variable(const char *name, nc_type type, const std::array<int, N> &dimensions) {
    int id = 0;
    check(nc_.defineVariable(ncid_, name, type, static_cast<int>(N), dimensions.data(), &id));
    return id;
  }

  // The variable may be NC_GLOBAL for an attribute of the whole file. The length is passed, so no
  // end byte is stored.
  void text(int variable, const char *name, const std::string &value) {
    check(nc_.putTextAttribute(ncid_, variable, name, value.size(), value.c_str()));
  }
  void real(int variable, const char *name, double value) {
    check(nc_.putDoubleAttribute(ncid_, variable, name, NC_DOUBLE, 1, &value));
  }
  void integer(int variable, const char *name, int value) {
    check(nc_.putIntAttribute(ncid_, variable, name, NC_INT, 1, &value));
  }

  void close() {
    // Cleared before the call, so that the destructor does not abort an id already passed to
    // close, even when check() below throws.
    open_ = false;
    const int status = nc_.close(ncid_);
    if (status != NC_NOERR)
      releaseFailedFile(path_);
    check(status);
  }

private:
  const NetcdfLibrary &nc_;
  std::string path_;
  std::string shownName_;
  int ncid_ = 0;
  bool open_ = false;
  bool failed_ = false;
};

// Leaves out what does not apply: an empty class or category, and iref for the EWM model. A reader
// has to test for these attributes before using them.
void designStandardAttributes(NetcdfWriter &nc, const DesignStandard &s) {
  nc.text(NC_GLOBAL, "design_standard_model", s.model);
  if (!s.turbineClass.empty())
    nc.text(NC_GLOBAL, "design_standard_turbine_class", s.turbineClass);
  if (!s.category.empty())
    nc.text(NC_GLOBAL, "design_standard_category", s.category);
  if (s.model != "EWM")
    nc.real(NC_GLOBAL, "design_standard_iref", s.iref);
  nc.real(NC_GLOBAL, "design_standard_hub_speed", s.hubSpeed);
  nc.real(NC_GLOBAL, "design_standard_hub_height", s.hubHeight);
  nc.real(NC_GLOBAL, "design_standard_sigma1", s.sigma1);
  nc.real(NC_GLOBAL, "design_standard_sigma_iso", s.sigmaIso);
}

// The array d holds the grid spacings in x, y, z order. Hub and design standard attributes exist
// only when the input has them, so their absence means that none was given.
void globalAttributes(NetcdfWriter &nc, const RunParameters &p, const std::array<double, 3> &d,
                      const NetcdfInput &input) {
  nc.text(NC_GLOBAL, "Conventions", "CF-1.8");
  nc.text(NC_GLOBAL, "title", "Galevox synthetic turbulence box");
  nc.text(NC_GLOBAL, "source", "Galevox, library " + libraryVersion());
  nc.text(NC_GLOBAL, "comment",
          "Velocity fluctuations without the mean wind, periodic in x, y and z; frozen turbulence "
          "along x, plane 0 first. The lateral index ascends in y: column j holds column ny-1-j "
          "of the raw component files.");
  nc.integer(NC_GLOBAL, "nx", p.pointsLong);
  nc.integer(NC_GLOBAL, "ny", p.pointsWide);
  nc.integer(NC_GLOBAL, "nz", p.pointsHigh);
  nc.real(NC_GLOBAL, "dx", d[0]);
  nc.real(NC_GLOBAL, "dy", d[1]);
  nc.real(NC_GLOBAL, "dz", d[2]);
  nc.real(NC_GLOBAL, "alfaeps", static_cast<double>(p.alphaEpsilon));
  nc.real(NC_GLOBAL, "L", static_cast<double>(p.L));
  nc.real(NC_GLOBAL, "Gamma", static_cast<double>(p.gamma));
  nc.integer(NC_GLOBAL, "seed", p.seed);
  // Stored as 1 or 0, since netCDF attributes have no boolean type.
  nc.integer(NC_GLOBAL, "high_frequency_compensation", p.highFrequencyCompensation ? 1 : 0);
  nc.text(NC_GLOBAL, "library_version", libraryVersion());
  if (input.hub) {
    nc.real(NC_GLOBAL, "hub_speed", input.hub->speed);
    nc.real(NC_GLOBAL, "hub_height", input.hub->height);
  }
  if (input.designStandard)
    designStandardAttributes(nc, *input.designStandard);
}

void coordinateAttributes(NetcdfWriter &nc, int variable, const char *axis, const char *longName,
                          const std::string &comment) {
  nc.text(variable, "units", "m");
  nc.text(variable, "axis", axis);
  nc.text(variable, "long_name", longName);
  nc.text(variable, "comment", comment);
}

// Each value is computed from its index and not by adding step repeatedly, so rounding errors do
// not build up. With n = 4, start = -3 and step = 2 the result is -3, -1, 1, 3.
std::vector<double> coordinate(std::size_t n, double start, double step) {
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i)
    values[i] = start + static_cast<double>(i) * step;
  return values;
}

// SHA-256 and size of the finished file, read back because the library wrote
// it, and the file synced like every other output file.
WrittenFile readBack(const std::string &path, const std::string &shownName) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw FileError(fileErrorMessage(errno), shownName);
  Sha256 digest;
  WrittenFile written{shownName, 0, ""};
  std::vector<unsigned char> block(1 << 20);
  std::size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
    digest.update(block.data(), got);
    written.bytes += got;
  }
  // fread returns 0 both at the end and on failure, so ferror tells them apart. The error number
  // is kept before fclose, which can change errno, and the file is synced only when all of it was
  // read.
  int error = std::ferror(file) ? errno : 0;
  if (error == 0 && fsync(fileno(file)) != 0)
    error = errno;
  std::fclose(file);
  if (error != 0)
    throw FileError(fileErrorMessage(error), shownName);
  written.sha256 = digest.hex();
  return written;
}

} // namespace

WrittenFile writeNetcdfFile(const std::string &path, const std::string &shownName,
                            const RunParameters &p, const BoxView &box, const NetcdfInput &input) {
  const std::size_t nx = static_cast<std::size_t>(box.nx());
  const std::size_t ny = static_cast<std::size_t>(box.ny());
  const std::size_t nz = static_cast<std::size_t>(box.nz());
  const std::array<float, 3> step = galevox::spacing(p);
  const std::array<double, 3> spacing = {static_cast<double>(step[0]), static_cast<double>(step[1]),
                                         static_cast<double>(step[2])};
  const std::array<double, 3> lengths = {static_cast<double>(p.fieldLength),
                                         static_cast<double>(p.fieldWidth),
                                         static_cast<double>(p.fieldHeight)};

  NetcdfWriter nc(path, shownName);
  const int ndimDim = nc.dimension("ndim", 3);
  const int xDim = nc.dimension("nx", nx);
  const int yDim = nc.dimension("ny", ny);
  const int zDim = nc.dimension("nz", nz);

  const int lengthsVar = nc.variable("box_lengths", NC_DOUBLE, std::array<int, 1>{ndimDim});
  nc.text(lengthsVar, "units", "m");
  nc.text(lengthsVar, "long_name", "box extent along x, y, z (periodic lengths)");
  const int spacingVar = nc.variable("dx", NC_DOUBLE, std::array<int, 1>{ndimDim});
  nc.text(spacingVar, "units", "m");
  nc.text(spacingVar, "long_name", "grid spacing along x, y, z");

  const int xVar = nc.variable("x", NC_DOUBLE, std::array<int, 1>{xDim});
  coordinateAttributes(nc, xVar, "X", "streamwise position",
                       "x = i*dx; plane i reaches the rotor at t = x / U, plane 0 first");
  const int yVar = nc.variable("y", NC_DOUBLE, std::array<int, 1>{yDim});
  coordinateAttributes(nc, yVar, "Y", "lateral position",
                       "y = -(ny-1)*dy/2 + j*dy, centred on 0, ascending (left looking downwind "
                       "is +y)");
  const int zVar = nc.variable("z", NC_DOUBLE, std::array<int, 1>{zDim});
  // Half the grid's height below the hub: height 100, nz = 5 and dz = 10 give 100 - 4 * 10 / 2 =
  // 80, and the top row is then at 120.
  const double zStart =
      input.hub ? input.hub->height - static_cast<double>(nz - 1) * spacing[2] / 2.0 : 0.0;
  coordinateAttributes(
      nc, zVar, "Z", input.hub ? "height above ground" : "height above the bottom row",
      input.hub ? "z = hub height - (nz-1)*dz/2 + k*dz: the grid is centred on the hub"
                : "z = k*dz: no hub height was given, so z starts at the grid's bottom row");
  nc.text(zVar, "positive", "up");

  const std::array<int, 3> boxDims = {xDim, yDim, zDim};
  // One chunk is one x-plane, the unit the loop below writes, so each write fills a whole chunk
  // and compression handles it once.
  const std::array<std::size_t, 3> chunk = {1, ny, nz};
  std::array<int, 3> velocityVars{};
  for (int c = 0; c < 3; ++c) {
    const int var = nc.variable(kVelocityNames[c], NC_FLOAT, boxDims);
    nc.check(nc.functions().defineChunking(nc.id(), var, NC_CHUNKED, chunk.data()));
    // No fill values are written first, so the loop below has to write every plane of the
    // variable.
    nc.check(nc.functions().defineFill(nc.id(), var, NC_NOFILL, nullptr));
    // The two ones turn on byte shuffling and deflate; the filter has to be set before the
    // variable gets any data.
    if (input.compress)
      nc.check(nc.functions().defineDeflate(nc.id(), var, 1, 1, kDeflateLevel));
    nc.text(var, "units", "m s-1");
    nc.text(var, "long_name", kVelocityLongNames[c]);
    nc.text(var, "coordinates", "x y z");
    velocityVars[c] = var;
  }
  globalAttributes(nc, p, spacing, input);
  // Definitions and attributes belong above this call and values below it.
  nc.check(nc.functions().endDefinitions(nc.id()));

  nc.check(nc.functions().putDoubles(nc.id(), lengthsVar, lengths.data()));
  nc.check(nc.functions().putDoubles(nc.id(), spacingVar, spacing.data()));
  // The vector returned by coordinate() lives until the end of the statement, long enough for the
  // call to write from its data.
  nc.check(nc.functions().putDoubles(nc.id(), xVar, coordinate(nx, 0.0, spacing[0]).data()));
  nc.check(nc.functions().putDoubles(
      nc.id(), yVar,
      coordinate(ny, -static_cast<double>(ny - 1) * spacing[1] / 2.0, spacing[1]).data()));
  nc.check(nc.functions().putDoubles(nc.id(), zVar, coordinate(nz, zStart, spacing[2]).data()));

  // One x-plane at a time, raw column ny-1-j into column j.
  std::vector<float> plane(ny * nz);
  for (int c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < nx; ++i) {
      for (std::size_t j = 0; j < ny; ++j) {
        // With ny = 3, file columns 0, 1, 2 take raw columns 2, 1, 0, which matches the ascending
        // y values written above.
        const float *row =
            box.row(c, static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(ny - 1 - j));
        std::copy(row, row + nz, plane.begin() + static_cast<std::ptrdiff_t>(j * nz));
      }
      const std::array<std::size_t, 3> start = {i, 0, 0};
      const std::array<std::size_t, 3> count = {1, ny, nz};
      nc.check(nc.functions().putFloats(nc.id(), velocityVars[c], start.data(), count.data(),
                                        plane.data()));
    }
  // The file is complete only once the library has closed it, so the hash must be taken after
  // this. Leaving it to the destructor would abort the file instead.
  nc.close();
  return readBack(path, shownName);
}

} // namespace galevox
