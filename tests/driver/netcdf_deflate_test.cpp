// A deflated netCDF file, its chunks deflated on the run's threads: every
// variable and attribute as in the file written without deflate, every chunk
// byte for byte the one netCDF's own deflate stores, and the same file
// whatever the thread count.
#include <brisolt/brisolt.h>
#include <gtest/gtest.h>
#include <hdf5.h>
#include <netcdf.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/formats/metadata_file.hpp"
#include "driver/formats/netcdf/netcdf_file.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

// storedChunks lists its chunks in this order, and the first test turns a chunk's index back into
// a name with it.
const char *const kVelocities[3] = {"uvel", "vvel", "wvel"};

// 37 planes: more than one round of chunks per thread and a part round. The
// values mix smooth stretches with raw bit patterns (NaNs, -0, subnormals).
struct TestBox {
  TestBox() : p(testRun({"u.bin", "v.bin", "w.bin"}, 37, 6, 7, 2.0f)) {
    for (int c = 0; c < 3; ++c) {
      values[c].resize(galevox::pointCount(p));
      for (std::size_t n = 0; n < values[c].size(); ++n) {
        values[c][n] = static_cast<float>(std::sin(0.37 * static_cast<double>(n) + c) / 3.0);
        if (n % 5 == 0) {
          // The product is cut to its low 32 bits, which scatters the patterns over the whole
          // range of floats. At n = 0 the bits are just c: zero for the first component and the
          // two smallest subnormals for the others.
          const std::uint32_t bits = static_cast<std::uint32_t>(n * 2654435761u + c);
          // Copying the bytes sets the exact bit pattern, where a conversion from the integer
          // would give an ordinary number.
          std::memcpy(&values[c][n], &bits, sizeof bits);
        }
      }
    }
  }
  galevox::BoxView view() const {
    return galevox::BoxView::ofComponents(p,
                                          {values[0].data(), values[1].data(), values[2].data()});
  }
  std::string write(const TempFolder &folder, const std::string &name, bool compress) const {
    const std::string path = folder.file(name);
    // The metadata is built for "box.json" whatever the file is called, so that two files written
    // under different names can be expected to agree in their attributes and even in all their
    // bytes.
    galevox::writeNetcdfFile(path, name, p, view(),
                             {galevox::metadataText("box.json", p, {}, {}), compress});
    return path;
  }

  galevox::RunParameters p;
  std::array<std::vector<float>, 3> values;
};

void check(int status) {
  // A failed ASSERT returns from this function only. The failure is recorded, but the caller
  // carries on with its next call.
  ASSERT_EQ(status, NC_NOERR) << nc_strerror(status);
}

std::vector<char> fileBytes(const std::string &path) {
  // A file that cannot be opened gives an empty vector and no error, so callers have to rule out
  // emptiness themselves.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The velocities of `from` written by netCDF itself with shuffle and deflate
// at level 4 in plane chunks: what the writer stored before its chunks were
// deflated on several threads.
void writeSerialReference(const std::string &from, const std::string &path) {
  int in = 0, out = 0;
  check(nc_open(from.c_str(), NC_NOWRITE, &in));
  check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &out));
  std::array<std::size_t, 3> shape{};
  std::array<int, 3> dims{};
  const char *dimNames[3] = {"nx", "ny", "nz"};
  for (int d = 0; d < 3; ++d) {
    int id = 0;
    check(nc_inq_dimid(in, dimNames[d], &id));
    check(nc_inq_dimlen(in, id, &shape[d]));
    check(nc_def_dim(out, dimNames[d], shape[d], &dims[d]));
  }
  // One chunk per x-plane: for the test box 1 x 6 x 7 floats, or 168 bytes before deflate.
  const std::array<std::size_t, 3> chunk = {1, shape[1], shape[2]};
  std::vector<float> values(shape[0] * shape[1] * shape[2]);
  for (const char *name : kVelocities) {
    int source = 0, var = 0;
    check(nc_inq_varid(in, name, &source));
    // The values come from the writer's own plain file and so are already in its storage order;
    // taken from the box directly, the planes would not match, as the writer reverses y.
    check(nc_get_var_float(in, source, values.data()));
    check(nc_def_var(out, name, NC_FLOAT, 3, dims.data(), &var));
    // Chunking and filters must be set before the variable's first data is written. The arguments
    // of the deflate call are shuffle on, deflate on and level 4.
    check(nc_def_var_chunking(out, var, NC_CHUNKED, chunk.data()));
    check(nc_def_var_deflate(out, var, 1, 1, 4));
    check(nc_put_var_float(out, var, values.data()));
  }
  // Closing writes out chunks that are still cached, so the reference can be read through HDF5
  // only after this.
  check(nc_close(out));
  check(nc_close(in));
}

// Every stored chunk of the velocities: its filter mask and bytes.
std::vector<std::vector<unsigned char>> storedChunks(const std::string &path) {
  std::vector<std::vector<unsigned char>> chunks;
  // A netCDF-4 file is an HDF5 file. Opening it one layer below netCDF gives access to the chunks
  // as stored, without inflating them.
  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  EXPECT_GE(file, 0) << path;
  for (const char *name : kVelocities) {
    const hid_t dataset = H5Dopen2(file, name, H5P_DEFAULT);
    const hid_t space = H5Dget_space(dataset);
    std::array<hsize_t, 3> shape{};
    H5Sget_simple_extent_dims(space, shape.data(), nullptr);
    for (hsize_t i = 0; i < shape[0]; ++i) {
      // A chunk covers a whole plane in y and z, so its offset differs in x only.
      const std::array<hsize_t, 3> offset = {i, 0, 0};
      hsize_t size = 0;
      EXPECT_GE(H5Dget_chunk_storage_size(dataset, offset.data(), &size), 0);
      // The first four bytes hold the filter mask, which marks filters skipped for this chunk.
      // With it in front, two chunks compare equal only if both the mask and the deflated bytes
      // agree.
      std::vector<unsigned char> bytes(size + 4);
      std::uint32_t mask = 0;
      EXPECT_GE(H5Dread_chunk(dataset, H5P_DEFAULT, offset.data(), &mask, bytes.data() + 4), 0);
      std::memcpy(bytes.data(), &mask, sizeof mask);
      chunks.push_back(bytes);
    }
    H5Sclose(space);
    H5Dclose(dataset);
  }
  H5Fclose(file);
  return chunks;
}

TEST(DeflatedNetcdfFile, StoresTheChunksNetcdfItselfDeflates) {
  TempFolder folder;
  const TestBox box;
  const std::string deflated = box.write(folder, "deflated.nc", true);
  writeSerialReference(box.write(folder, "plain.nc", false), folder.file("serial.nc"));
  const auto expected = storedChunks(folder.file("serial.nc"));
  const auto chunks = storedChunks(deflated);
  // The fixed count of 111 keeps two equally short or empty lists from passing.
  ASSERT_EQ(chunks.size(), 3u * 37u);
  ASSERT_EQ(chunks.size(), expected.size());
  // The index runs through the planes of one velocity before the next: n = 75 is plane 1 of wvel,
  // as 75 = 2 * 37 + 1.
  for (std::size_t n = 0; n < chunks.size(); ++n)
    EXPECT_EQ(chunks[n], expected[n]) << kVelocities[n / 37] << " plane " << n % 37;
}

// Name, type, dimensions and bytes of every attribute of a variable (or the
// file's, for NC_GLOBAL), in order.
std::vector<std::string> attributes(int ncid, int var) {
  std::vector<std::string> described;
  int count = 0;
  check(nc_inq_varnatts(ncid, var, &count));
  for (int a = 0; a < count; ++a) {
    char name[NC_MAX_NAME + 1] = {};
    nc_type type = 0;
    std::size_t length = 0, size = 0;
    check(nc_inq_attname(ncid, var, a, name));
    check(nc_inq_att(ncid, var, name, &type, &length));
    check(nc_inq_type(ncid, type, nullptr, &size));
    // The value is read in its own type and kept as raw bytes, so numbers are compared bit for
    // bit, without conversion or rounding.
    std::string bytes(length * size, '\0');
    check(nc_get_att(ncid, var, name, bytes.data()));
    described.push_back(std::string(name) + " " + std::to_string(type) + " " + bytes);
  }
  return described;
}

TEST(DeflatedNetcdfFile, HoldsEveryVariableAndAttributeOfThePlainFile) {
  TempFolder folder;
  const TestBox box;
  const std::array<std::string, 2> paths = {box.write(folder, "plain.nc", false),
                                            box.write(folder, "deflated.nc", true)};
  std::array<int, 2> ids{};
  for (int f = 0; f < 2; ++f)
    check(nc_open(paths[f].c_str(), NC_NOWRITE, &ids[f]));
  std::array<int, 2> vars{};
  for (int f = 0; f < 2; ++f)
    check(nc_inq_nvars(ids[f], &vars[f]));
  // The loop below uses one index for both files, so the counts must agree first. The variables
  // must therefore also have been defined in the same order.
  ASSERT_EQ(vars[0], vars[1]);
  EXPECT_EQ(attributes(ids[0], NC_GLOBAL), attributes(ids[1], NC_GLOBAL));
  for (int v = 0; v < vars[0]; ++v) {
    std::array<std::string, 2> names;
    std::array<std::string, 2> bytes;
    for (int f = 0; f < 2; ++f) {
      char name[NC_MAX_NAME + 1] = {};
      nc_type type = 0;
      int rank = 0;
      std::array<int, NC_MAX_VAR_DIMS> dims{};
      check(nc_inq_var(ids[f], v, name, &type, &rank, dims.data(), nullptr));
      std::size_t size = 0;
      check(nc_inq_type(ids[f], type, nullptr, &size));
      // The size starts as that of one element, so a scalar variable, which has no dimensions,
      // keeps room for its single value. For uvel it grows to 4 * 37 * 6 * 7 = 6216 bytes.
      for (int d = 0; d < rank; ++d) {
        std::size_t length = 0;
        check(nc_inq_dimlen(ids[f], dims[d], &length));
        size *= length;
      }
      names[f] = std::string(name) + " " + std::to_string(type) + " " + std::to_string(rank);
      bytes[f].resize(size);
      check(nc_get_var(ids[f], v, bytes[f].data()));
    }
    EXPECT_EQ(names[0], names[1]);
    EXPECT_EQ(attributes(ids[0], v), attributes(ids[1], v)) << names[0];
    // Comparing bytes lets equal NaNs match, which a comparison of floats would not. EXPECT_TRUE
    // keeps the binary data out of the failure message.
    EXPECT_TRUE(bytes[0] == bytes[1]) << names[0];
  }
  for (int f = 0; f < 2; ++f)
    check(nc_close(ids[f]));
}

TEST(DeflatedNetcdfFile, IsTheSameFileWhateverTheThreadCount) {
  TempFolder folder;
  const TestBox box;
  // The thread count is a setting of the library and not an argument of the writer, so it has to
  // be set before each write. 37 planes cannot be shared evenly among 3 threads.
  brisolt_set_threads(1);
  const std::vector<char> one = fileBytes(box.write(folder, "one.nc", true));
  brisolt_set_threads(3);
  const std::vector<char> three = fileBytes(box.write(folder, "three.nc", true));
  brisolt_set_threads(0);
  EXPECT_FALSE(one.empty());
  // This holds only as long as nothing that varies between writes, such as the file's name or the
  // time, gets into the file.
  EXPECT_TRUE(one == three);
}

} // namespace
