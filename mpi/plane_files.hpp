// The u, v, w files of a box spread over ranks: rank 0 creates them at their
// full size under their temporary names, then every rank writes its own
// x-planes at their offsets.
#ifndef GALEVOX_MPI_PLANE_FILES_HPP
#define GALEVOX_MPI_PLANE_FILES_HPP

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/box/run_parameters.hpp"

namespace galevox::mpi {

// Creates (or empties) the three files with room for the box; returns an
// empty text, or what failed, naming the file.
std::string createPlaneFiles(const RunParameters &p, const std::array<std::string, 3> &paths,
                             const std::array<std::string, 3> &shownNames);

// Writes the delivered part (y < ny, z < nz) of this rank's planes, held as
// x-slabs of 2ny x 2nz floats per component in the order of `planes`, and
// syncs the files; returns an empty text, or what failed, naming the file.
std::string writePlanes(const RunParameters &p, const std::array<std::string, 3> &paths,
                        const std::array<std::string, 3> &shownNames,
                        const std::vector<std::int64_t> &planes, const float *slabs);

} // namespace galevox::mpi

#endif
