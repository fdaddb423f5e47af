// The run driver between a front end and Brisolt: keeps the parameters of the
// next run, sizes and allocates the box buffer, calls DoTheSimulationP and has
// the output files written.
#ifndef GALEVOX_BRISOLT_INTERFACE_HPP
#define GALEVOX_BRISOLT_INTERFACE_HPP

#include <cstdint>
#include <memory>
#include <string>

#include "run_fields.hpp"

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

// The parameters stored by the setters.
const galevox::RunParameters &StoredParameters();

// The library call and the file writing of one run, into a caller's buffer of
// galevox::boxBufferFloats(...) floats, for parameters that passed
// galevox::checkRunParameters. Allocates nothing, so batch runs can reuse one
// buffer. Throws FileError.
void simulateInto(const galevox::RunParameters &p, bool ExtraHiFreqVariance, float *buffer);

// The box buffer of a run with these counts. When it cannot be sized or
// allocated, prints the memory report and throws galevox::MemoryError.
std::unique_ptr<float[]> allocateBoxBuffer(const galevox::RunParameters &p);

} // namespace BrisoltInterface

#endif
