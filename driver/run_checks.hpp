// Refusals made before a run touches the library or any file.
#ifndef GALEVOX_RUN_CHECKS_HPP
#define GALEVOX_RUN_CHECKS_HPP

#include <cstdint>

#include "run_parameters.hpp"

namespace galevox {

// Throws InputError naming the field: file names empty, equal, or the info
// file name equal to a component name; counts below 1 or not powers of two;
// spacings or L not finite or not above 0; AlphaEpsilon below 0 or not finite;
// Gamma not finite.
void checkRunParameters(const RunParameters &p);

// True for 1, 2, 4, ..., 2^30.
bool isPowerOfTwo(std::int32_t count);

} // namespace galevox

#endif
