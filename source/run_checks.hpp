// Refusals made before a run touches the library or any file.
#ifndef GALEVOX_RUN_CHECKS_HPP
#define GALEVOX_RUN_CHECKS_HPP

#include <cstdint>
#include <optional>

#include "run_fields.hpp"

namespace galevox {

// Throws InputError naming the field: file names empty, equal, or the info
// file name equal to a component name; counts below 1 or not powers of two;
// spacings or L not finite or not above 0; AlphaEpsilon below 0 or not finite;
// Gamma not finite.
void checkRunParameters(const RunParameters &p);

// Floats of the box buffer, 12 nx ny nz, or nothing when that does not fit
// in signed 64-bit arithmetic or in the address space.
std::optional<std::int64_t> boxBufferFloats(std::int32_t nx, std::int32_t ny, std::int32_t nz);

} // namespace galevox

#endif
