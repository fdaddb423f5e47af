// The window's door into the driver: four setters fill the parameters of the
// next run, Simulate runs it. A thin facade over one RunParameters value and
// runBox, keeping the setter names and order of calls the window uses.
#ifndef GALEVOX_DRIVER_RUN_BRISOLT_INTERFACE_HPP
#define GALEVOX_DRIVER_RUN_BRISOLT_INTERFACE_HPP

#include <cstdint>
#include <string>

#include "driver/box/run_parameters.hpp"

namespace BrisoltInterface {

void SetFileName(const std::string &Set_FileName_U, const std::string &Set_FileName_V,
                 const std::string &Set_FileName_W);
void SetParam1(float SetFieldLength, float SetFieldWidth, float SetFieldHeight);
// Prints the power-of-two warning line when a count is not a power of two.
void SetParam2(std::int32_t SetPointsLong, std::int32_t SetPointsWide, std::int32_t SetPointsHigh);
void SetParam3(const float &SetAlphaEpsilon, const float &SetL, const float &SetGamma,
               const std::int32_t &SetSeed);
// True for 1, 2, 4, ..., 2^30.
bool CheckPower(std::int32_t Chk);

// Runs one box with the stored parameters and writes the u, v, w and info
// files. Throws galevox::InputError, MemoryError (after printing the memory
// report) or FileError; the buffer is released on every path.
void Simulate(bool ExtraHiFreqVariance);

// The parameters the setters have stored, for the run Simulate will make.
const galevox::RunParameters &StoredParameters();

} // namespace BrisoltInterface

#endif
