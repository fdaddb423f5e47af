// netCDF is loaded by the first netCDF file a process writes, not before: a
// process that writes other files never carries it and its dependencies.
#include "driver/formats/netcdf/netcdf_library.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "driver/files/output_file.hpp"
#include "driver/formats/metadata_file.hpp"
#include "driver/formats/netcdf/netcdf_file.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

TEST(NetcdfLibrary, IsLoadedByTheFirstNetcdfFileOnly) {
  TempFolder folder;
  const galevox::RunParameters p = testRun({"u.bin", "v.bin", "w.bin"}, 4, 2, 2, 2.0f);
  const std::vector<float> values(galevox::pointCount(p), 0.5f);
  const auto box = galevox::BoxView::ofComponents(p, {values.data(), values.data(), values.data()});
  EXPECT_FALSE(galevox::netcdfLibraryLoaded());
  galevox::writeNetcdfFile(folder.file("box.nc"), "box.nc", p, box,
                           {galevox::metadataText("box.json", p, {}, {})});
  const galevox::WrittenFile written = galevox::recordLibraryFile(folder.file("box.nc"), "box.nc");
  EXPECT_TRUE(galevox::netcdfLibraryLoaded());
  EXPECT_EQ(written.bytes, std::filesystem::file_size(folder.file("box.nc")));
}

} // namespace
