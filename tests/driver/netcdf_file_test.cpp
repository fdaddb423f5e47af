// The netCDF file read back through the netCDF library: the raw floats bit for
// bit with y reversed, one chunk per x-plane, deflated on request, and the
// size and SHA-256 of the file on disk.
#include "driver/formats/netcdf/netcdf_file.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/base/sha256.hpp"
#include "driver/files/output_file.hpp"
#include "driver/formats/metadata_file.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

struct TestBox {
  TestBox() : p(testRun({"u.bin", "v.bin", "w.bin"}, 4, 3, 5, 2.0f)) {
    for (int c = 0; c < 3; ++c) {
      values[c].resize(galevox::pointCount(p));
      for (std::size_t n = 0; n < values[c].size(); ++n)
        values[c][n] = static_cast<float>(std::sin(0.37 * static_cast<double>(n) + c) / 3.0);
    }
  }
  galevox::BoxView view() const {
    return galevox::BoxView::ofComponents(p,
                                          {values[0].data(), values[1].data(), values[2].data()});
  }

  galevox::RunParameters p;
  std::array<std::vector<float>, 3> values;
};

void check(int status) {
  ASSERT_EQ(status, NC_NOERR) << nc_strerror(status);
}

class NetcdfFile : public testing::TestWithParam<bool> {};

TEST_P(NetcdfFile, HoldsTheRawFloatsWithYReversedInPlaneChunks) {
  const bool compress = GetParam();
  TempFolder folder;
  const TestBox box;
  const galevox::NetcdfInput input{galevox::metadataText("box.json", box.p, {}, {}), compress};
  const std::string path = folder.file("box.nc");
  galevox::writeNetcdfFile(path, "box.nc", box.p, box.view(), input);
  const galevox::WrittenFile written = galevox::recordLibraryFile(path, "box.nc");

  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  galevox::Sha256 digest;
  digest.update(bytes.data(), bytes.size());
  EXPECT_EQ(written.name, "box.nc");
  EXPECT_EQ(written.bytes, bytes.size());
  EXPECT_EQ(written.sha256, digest.hex());

  int ncid = 0;
  check(nc_open(path.c_str(), NC_NOWRITE, &ncid));
  const char *names[3] = {"uvel", "vvel", "wvel"};
  for (int c = 0; c < 3; ++c) {
    int var = 0;
    check(nc_inq_varid(ncid, names[c], &var));
    int storage = 0;
    std::array<std::size_t, 3> chunk{};
    check(nc_inq_var_chunking(ncid, var, &storage, chunk.data()));
    EXPECT_EQ(storage, NC_CHUNKED);
    EXPECT_EQ(chunk, (std::array<std::size_t, 3>{1, 3, 5}));
    int shuffle = 0, deflate = 0, level = 0;
    check(nc_inq_var_deflate(ncid, var, &shuffle, &deflate, &level));
    EXPECT_EQ(deflate != 0, compress);

    std::vector<float> stored(box.values[c].size());
    check(nc_get_var_float(ncid, var, stored.data()));
    for (std::size_t i = 0; i < 4; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t k = 0; k < 5; ++k) {
          const float file = stored[(i * 3 + j) * 5 + k];
          const float raw = box.values[c][(i * 3 + (2 - j)) * 5 + k];
          EXPECT_EQ(std::memcmp(&file, &raw, sizeof file), 0)
              << names[c] << " at " << i << " " << j << " " << k;
        }
  }
  check(nc_close(ncid));
}

INSTANTIATE_TEST_SUITE_P(Compression, NetcdfFile, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                           return info.param ? "Deflated" : "Plain";
                         });

TEST(NetcdfFileErrors, AMissingFolderThrowsFileErrorNamingTheFile) {
  TempFolder folder;
  const TestBox box;
  try {
    galevox::writeNetcdfFile(folder.file("missing/box.nc"), "box.nc", box.p, box.view(),
                             {galevox::metadataText("box.json", box.p, {}, {})});
    FAIL() << "written";
  } catch (const galevox::FileError &e) {
    EXPECT_EQ(e.path(), "box.nc");
    EXPECT_EQ(std::string(e.what()), "File not found");
  }
}

// A full disk, as a file size limit: the write fails with FileError, nothing
// of the file stays open, and the process still ends normally (HDF5 1.10 used
// to crash in its exit handler after a failed close).
class NetcdfFileSizeLimit : public testing::TestWithParam<rlim_t> {};

bool holdsOpen(const std::string &path) {
  for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(fd.path(), error).string().find(path) == 0)
      return true;
  }
  return false;
}

// Writes a 64 x 16 x 16 box of `values` in a child process whose files may
// not grow past `bytes`, and checks how the child ended.
void expectFailureUnderSizeLimit(rlim_t bytes, bool compress, const std::vector<float> &values) {
  TempFolder folder;
  const std::string path = folder.file("box.nc");
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    galevox::RunParameters p = testRun({"u.bin", "v.bin", "w.bin"}, 64, 16, 16, 2.0f);
    const auto box =
        galevox::BoxView::ofComponents(p, {values.data(), values.data(), values.data()});
    int code = 3; // written although it cannot fit
    try {
      galevox::writeNetcdfFile(path, "box.nc", p, box,
                               {galevox::metadataText("box.json", p, {}, {}), compress});
    } catch (const galevox::FileError &e) {
      code = std::string(e.path()) == "box.nc" ? (holdsOpen(path) ? 4 : 0) : 5;
    }
    std::exit(code); // runs the exit handlers, as the tools and Python do
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: written, 4: still open, 5: wrong name";
}

TEST_P(NetcdfFileSizeLimit, FailsWithFileErrorAndLetsTheProcessEndNormally) {
  expectFailureUnderSizeLimit(GetParam(), false, std::vector<float>(64 * 16 * 16, 0.25f));
}

INSTANTIATE_TEST_SUITE_P(Bytes, NetcdfFileSizeLimit, testing::Values(2048, 16384, 200000));

// The same for a deflated file, whose chunks HDF5 writes after netCDF closed
// the file: limits that stop it while netCDF defines the file, among the
// chunks, and at HDF5's last bytes (counted back from the whole file's size).
struct DeflatedLimit {
  const char *name;
  rlim_t bytes;
  bool shortOfTheWholeFile;
};

void PrintTo(const DeflatedLimit &l, std::ostream *os) {
  *os << l.bytes << (l.shortOfTheWholeFile ? " bytes short of the whole file" : " bytes");
}

class DeflatedNetcdfFileSizeLimit : public testing::TestWithParam<DeflatedLimit> {};

TEST_P(DeflatedNetcdfFileSizeLimit, FailsWithFileErrorAndLetsTheProcessEndNormally) {
  std::vector<float> values(64 * 16 * 16);
  for (std::size_t n = 0; n < values.size(); ++n)
    values[n] = static_cast<float>(std::sin(0.37 * static_cast<double>(n)) / 3.0);
  rlim_t bytes = GetParam().bytes;
  if (GetParam().shortOfTheWholeFile) {
    TempFolder folder;
    galevox::RunParameters p = testRun({"u.bin", "v.bin", "w.bin"}, 64, 16, 16, 2.0f);
    const auto box =
        galevox::BoxView::ofComponents(p, {values.data(), values.data(), values.data()});
    galevox::writeNetcdfFile(folder.file("box.nc"), "box.nc", p, box,
                             {galevox::metadataText("box.json", p, {}, {}), true});
    bytes = galevox::recordLibraryFile(folder.file("box.nc"), "box.nc").bytes - bytes;
  }
  expectFailureUnderSizeLimit(bytes, true, values);
}

INSTANTIATE_TEST_SUITE_P(Bytes, DeflatedNetcdfFileSizeLimit,
                         testing::Values(DeflatedLimit{"Defining", 2048, false},
                                         DeflatedLimit{"FirstChunks", 16384, false},
                                         DeflatedLimit{"LaterChunks", 100000, false},
                                         DeflatedLimit{"LastBytes", 1, true}),
                         [](const testing::TestParamInfo<DeflatedLimit> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
