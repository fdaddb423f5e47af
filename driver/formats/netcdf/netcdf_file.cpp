/*
 * Writes a wind box to a netCDF-4 file: the grid's lengths, spacing and coordinate axes, then
 * three velocity variables stored one x-plane per chunk. The dataset's names and attributes come
 * from the metadata, which is checked against the box before the file is created. All dimensions,
 * variables and attributes are defined first, and the small arrays are written next. The
 * velocities then take one of two paths: uncompressed planes go through netCDF one after another,
 * while compressed ones are handed to the HDF5 chunk writer once netCDF has closed the file. Both
 * paths get their planes from the same fill function, so the column order is the same in either.
 */
#include "driver/formats/netcdf/netcdf_file.hpp"

#include <brisolt/brisolt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <variant>
#include <vector>

#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/formats/dataset_description.hpp"
#include "driver/formats/netcdf/hdf5_chunk_store.hpp"
#include "driver/formats/netcdf/netcdf_library.hpp"

namespace galevox {
namespace {

// Used both to define the variables and to deflate their chunks, so the level recorded in the file
// is the one applied.
constexpr int kDeflateLevel = 4;

// One open netCDF file: every call checked, the file aborted when an error
// leaves it open, and released when even that fails.
class NetcdfWriter {
public:
  // The probe leaves an empty file behind, or empties an existing one, so the create call needs
  // NC_CLOBBER to replace it. If creating fails, the constructor throws and the destructor does
  // not run.
  NetcdfWriter(const std::string &path, const std::string &shownName)
      : nc_(netcdfLibrary(shownName)), path_(path), shownName_(shownName) {
    // netCDF-4 reports every failure to create a file as EACCES; creating it
    // first tells a missing folder or a full disk from a refused permission.
    std::FILE *probe = std::fopen(path.c_str(), "wb");
    if (probe == nullptr)
      throw FileError(fileErrorMessage(errno), shownName_);
    std::fclose(probe);
    check(nc_.create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &ncid_));
    open_ = true;
  }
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
    // The failure is noted before throwing, so that the destructor, reached while the exception
    // unwinds, releases the file instead of calling abort.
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
  // N is both the array's length and the variable's rank, so the two cannot disagree.
  template <std::size_t N>
  int variable(const char *name, nc_type type, const std::array<int, N> &dimensions) {
    int id = 0;
    check(nc_.defineVariable(ncid_, name, type, static_cast<int>(N), dimensions.data(), &id));
    return id;
  }

  void text(int variable, const char *name, const std::string &value) {
    check(nc_.putTextAttribute(ncid_, variable, name, value.size(), value.c_str()));
  }
  // The type held in each attribute's variant selects the put overload: text, int, double or three
  // doubles. Passing NC_GLOBAL as the variable attaches the attributes to the file itself.
  void attributes(int variable, const DatasetAttributes &attributes) {
    for (const DatasetAttribute &a : attributes)
      std::visit([&](const auto &value) { put(variable, a.name.c_str(), value); }, a.value);
  }

  void close() {
    // Cleared before the call, so that the destructor leaves the file alone even when closing
    // fails; that case is released here, before check throws.
    open_ = false;
    const int status = nc_.close(ncid_);
    if (status != NC_NOERR)
      releaseFailedFile(path_);
    check(status);
  }

private:
  void put(int variable, const char *name, const std::string &value) {
    text(variable, name, value);
  }
  void put(int variable, const char *name, int value) {
    check(nc_.putIntAttribute(ncid_, variable, name, NC_INT, 1, &value));
  }
  void put(int variable, const char *name, double value) {
    check(nc_.putDoubleAttribute(ncid_, variable, name, NC_DOUBLE, 1, &value));
  }
  void put(int variable, const char *name, const std::array<double, 3> &values) {
    check(nc_.putDoubleAttribute(ncid_, variable, name, NC_DOUBLE, 3, values.data()));
  }

  const NetcdfLibrary &nc_;
  std::string path_;
  std::string shownName_;
  int ncid_ = 0;
  // True from a successful create until close is called.
  bool open_ = false;
  bool failed_ = false;
};

// X-plane i of component c, raw column ny-1-j into column j.
void fillPlane(const BoxView &box, int c, std::size_t i, float *plane) {
  const std::size_t nz = static_cast<std::size_t>(box.nz());
  for (std::ptrdiff_t j = 0; j < box.ny(); ++j) {
    // The y order is reversed: with ny = 4, column 0 takes raw column 3 and column 3 takes raw
    // column 0.
    const float *row = box.row(c, static_cast<std::ptrdiff_t>(i), box.ny() - 1 - j);
    // z varies fastest: point (j, k) lands at j * nz + k, the layout of a {1, ny, nz} chunk.
    std::copy(row, row + nz, plane + static_cast<std::size_t>(j) * nz);
  }
}

std::vector<double> coordinate(const DatasetAxis &axis) {
  std::vector<double> values(axis.points);
  // Each value is computed from its index rather than by repeated addition, so rounding errors do
  // not build up: start 10 and step 2.5 give 10, 12.5, 15.
  for (std::size_t i = 0; i < axis.points; ++i)
    values[i] = axis.start + static_cast<double>(i) * axis.step;
  return values;
}

} // namespace

void writeNetcdfFile(const std::string &path, const std::string &shownName, const RunParameters &p,
                     const BoxView &box, const NetcdfInput &input) {
  const std::size_t nx = static_cast<std::size_t>(box.nx());
  const std::size_t ny = static_cast<std::size_t>(box.ny());
  const std::size_t nz = static_cast<std::size_t>(box.nz());
  const std::array<float, 3> step = galevox::spacing(p);
  const std::array<double, 3> spacing = {static_cast<double>(step[0]), static_cast<double>(step[1]),
                                         static_cast<double>(step[2])};
  const std::array<double, 3> lengths = {static_cast<double>(p.fieldLength),
                                         static_cast<double>(p.fieldWidth),
                                         static_cast<double>(p.fieldHeight)};

  const DatasetDescription description = describeDataset(input.metadata);
  const std::array<std::size_t, 3> points = {nx, ny, nz};
  // The coordinate arrays are sized from the description but written into variables sized from the
  // box, so a shorter axis would be read past its end. Throwing here also leaves a file already at
  // the path untouched.
  for (std::size_t a = 0; a < 3; ++a)
    if (description.axes[a].points != points[a])
      throw std::logic_error("the metadata given for " + shownName + " is another grid's");

  NetcdfWriter nc(path, shownName);
  const int ndimDim = nc.dimension("ndim", 3);
  const std::array<int, 3> boxDims = {nc.dimension("nx", nx), nc.dimension("ny", ny),
                                      nc.dimension("nz", nz)};

  const int lengthsVar = nc.variable("box_lengths", NC_DOUBLE, std::array<int, 1>{ndimDim});
  nc.text(lengthsVar, "units", "m");
  nc.text(lengthsVar, "long_name", "box extent along x, y, z (periodic lengths)");
  const int spacingVar = nc.variable("dx", NC_DOUBLE, std::array<int, 1>{ndimDim});
  nc.text(spacingVar, "units", "m");
  nc.text(spacingVar, "long_name", "grid spacing along x, y, z");

  std::array<int, 3> axisVars{};
  for (std::size_t a = 0; a < 3; ++a) {
    const DatasetAxis &axis = description.axes[a];
    axisVars[a] = nc.variable(axis.name.c_str(), NC_DOUBLE, std::array<int, 1>{boxDims[a]});
    nc.attributes(axisVars[a], axis.attributes);
  }

  // One chunk is one x-plane, which the compressed path relies on: it stores plane i whole at
  // offset {i, 0, 0}.
  const std::array<std::size_t, 3> chunk = {1, ny, nz};
  std::array<int, 3> velocityVars{};
  for (int c = 0; c < 3; ++c) {
    const DatasetVariable &velocity = description.velocities[c];
    const int var = nc.variable(velocity.name.c_str(), NC_FLOAT, boxDims);
    nc.check(nc.functions().defineChunking(nc.id(), var, NC_CHUNKED, chunk.data()));
    // Every plane is written later, so prefilling the variable would be wasted work.
    nc.check(nc.functions().defineFill(nc.id(), var, NC_NOFILL, nullptr));
    if (input.compress)
      nc.check(nc.functions().defineDeflate(nc.id(), var, 1, 1, kDeflateLevel));
    nc.attributes(var, velocity.attributes);
    // The file's dimensions are nx, ny, nz (AMR-Wind's names): this ties the
    // coordinates to them for CF readers.
    nc.text(var, "coordinates", "x y z");
    velocityVars[c] = var;
  }
  nc.attributes(NC_GLOBAL, description.global);
  nc.check(nc.functions().endDefinitions(nc.id()));

  nc.check(nc.functions().putDoubles(nc.id(), lengthsVar, lengths.data()));
  nc.check(nc.functions().putDoubles(nc.id(), spacingVar, spacing.data()));
  for (std::size_t a = 0; a < 3; ++a)
    nc.check(
        nc.functions().putDoubles(nc.id(), axisVars[a], coordinate(description.axes[a]).data()));

  if (input.compress) {
    // The velocities' chunks are deflated on the run's threads and written
    // into the closed file.
    nc.close();
    // HDF5 reopens the file by its path, so netCDF has to be done with it first. The lambdas hold
    // the box by reference, which is enough because the chunks are written before this function
    // returns; c is copied because it changes with the loop.
    std::vector<PlaneChunkedVariable> velocities;
    for (int c = 0; c < 3; ++c)
      velocities.push_back(
          {description.velocities[c].name, nx, ny * nz,
           [&box, c](std::size_t i, float *plane) { fillPlane(box, c, i, plane); }});
    writeDeflatedChunks(path, shownName, velocities, kDeflateLevel, brisolt_threads());
    return;
  }

  // One buffer serves every plane, so the extra memory stays at ny * nz floats whatever nx is.
  std::vector<float> plane(ny * nz);
  for (int c = 0; c < 3; ++c)
    for (std::size_t i = 0; i < nx; ++i) {
      fillPlane(box, c, i, plane.data());
      const std::array<std::size_t, 3> start = {i, 0, 0};
      const std::array<std::size_t, 3> count = {1, ny, nz};
      nc.check(nc.functions().putFloats(nc.id(), velocityVars[c], start.data(), count.data(),
                                        plane.data()));
    }
  // Closing here lets a failure reach the caller as an error, which the destructor could not do.
  nc.close();
}

} // namespace galevox
