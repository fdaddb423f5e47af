// Refusals of a box's arguments, shared by every call that takes a box. A
// refusal ends the process through the fatal-error exit as an argument
// failure, before any work, with a message that names the function the
// caller called and the argument as that caller spells it.
#ifndef BRISOLT_BOX_ARGUMENTS_HPP
#define BRISOLT_BOX_ARGUMENTS_HPP

#include <cstdint>

namespace brisolt {

// "<function>: <text>", the text formatted as by printf.
[[noreturn]] void refuseCall(const char *function, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// How a caller spells a box's arguments.
struct BoxArgumentNames {
  const char *pointsLong, *pointsWide, *pointsHigh;
  const char *fieldLength, *fieldWidth, *fieldHeight;
  const char *alphaEpsilon, *L, *gamma;
};

// DoTheSimulationP's parameters.
extern const BoxArgumentNames kEntryArgumentNames;
// The members of a brisolt_box reached through the pointer `box`.
extern const BoxArgumentNames kBoxMemberNames;

// Refuses a count that is not a power of two from 1 to `most`.
void checkCount(const char *function, const char *name, std::int64_t n, std::int64_t most);

// Refuses counts and reals the synthesis cannot work with safely: counts that
// are not powers of two in range or whose buffer is not addressable, extents
// and L that are not finite and positive, an AlphaEpsilon that is not finite
// and at least 0, a Gamma that is not finite.
void checkBoxArguments(const char *function, const BoxArgumentNames &names, std::int64_t nx,
                       std::int64_t ny, std::int64_t nz, float length, float width, float height,
                       float alphaEpsilon, float L, float gamma);

} // namespace brisolt

#endif
