// What the SSE2 and AVX2 tries of the polar method share: ran1's modular
// arithmetic, the table kept as entries that point to each other, and the
// acceptance test of two tries. Each file that includes this header compiles
// its own copy for its own instruction set, so it must come after every other
// header of that file.
#ifndef BRISOLT_POLAR_TRIES_KERNEL_HPP
#define BRISOLT_POLAR_TRIES_KERNEL_HPP

#include <immintrin.h>

#include <cstdint>

#include "kit/ran1_step.hpp"

namespace brisolt::detail {

long polarTriesAvx2(long &word, long &lastValue, long *table, long tries, float *points,
                    long count);

namespace {

// a * b mod 2^31 - 1 for a, b below the modulus: the product fits 62 bits,
// and two folds of 2^31 = 1 bring it below the modulus (it is never 0 or the
// modulus itself, which is prime).
constexpr std::uint64_t mulMod(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t product = a * b;
  const std::uint64_t once = (product & kRan1Modulus) + (product >> 31);
  return (once & kRan1Modulus) + (once >> 31);
}

// The multiplier of two Lehmer steps.
constexpr std::uint64_t kTwoSteps = mulMod(kRan1Multiplier, kRan1Multiplier);

// The multiplier of one step back: 16807^(p - 2) = 16807^-1 mod p.
constexpr std::uint64_t stepBackMultiplier() {
  std::uint64_t result = 1, power = kRan1Multiplier;
  for (std::uint64_t e = kRan1Modulus - 2; e > 0; e >>= 1) {
    if (e & 1)
      result = mulMod(result, power);
    power = mulMod(power, power);
  }
  return result;
}
constexpr std::uint64_t kStepBack = stepBackMultiplier();
static_assert(mulMod(kStepBack, kRan1Multiplier) == 1, "one step back undoes one step");

// ran1 cuts its result to the double kRan1UpperCut and returns it as a float;
// no float lies between that double and its float rounding, so a float minimum
// with the rounded cut gives the same values.
constexpr float kUpperCut = (float)kRan1UpperCut;
static_assert((double)kUpperCut > kRan1UpperCut &&
                  (double)(kUpperCut - 5.9604645e-8f) < kRan1UpperCut,
              "the float cut must be the first float above the double cut");

// gasdev's 2 x - 1 of the four draws, in floats: 2 x is exact, and the
// difference rounds once as the double one does, which is exact itself down to
// x = 2^-30; below that both round to -1.
inline __m128 twiceLessOne(__m128 drawn) {
  return _mm_sub_ps(_mm_add_ps(drawn, drawn), _mm_set1_ps(1.0f));
}

// A table entry with the entry its value points to: following `next` is the
// whole chain of a draw, one load, where the index would take a shift and an
// indexed load.
struct alignas(16) Entry {
  Entry *next;
  long value;
};
static_assert(sizeof(Entry) == 16, "an entry is two 64-bit lanes");

// ran1's table divisor is 2^26, so a value's table index is its top bits;
// times the size of an entry, its byte offset.
constexpr int kIndexShift = 26;
static_assert(1L << kIndexShift == kRan1TableDivisor, "the table divisor is a power of two");
constexpr int kEntryShift = 4; // log2 of sizeof(Entry)

// Appends the accepted points of the first `tries` (1 or 2) tries of w.
inline long judge(__m128 w, int tries, float *points, long count) {
  const __m128 squares = _mm_mul_ps(w, w);
  const __m128 r2 = _mm_add_ps(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 3, 0, 1)));
  const int accepted = _mm_movemask_ps(
      _mm_and_ps(_mm_cmplt_ps(r2, _mm_set1_ps(1.0f)), _mm_cmpneq_ps(r2, _mm_setzero_ps())));
  // Stored before it is judged; a rejected try is overwritten by the next.
  _mm_storel_pi((__m64 *)(points + 2 * count), w);
  count += accepted & 1;
  if (tries == 2) {
    _mm_storeh_pi((__m64 *)(points + 2 * count), w);
    count += (accepted >> 2) & 1;
  }
  return count;
}

// The table as entries, from ran1's table and back.
struct EntryTable {
  explicit EntryTable(const long *table) {
    for (int i = 0; i < kRan1TableLength; i++)
      entries[i] = {at(table[i]), table[i]};
  }
  // The entry `value` points to.
  Entry *at(long value) { return &entries[value >> kIndexShift]; }
  void save(long *table) const {
    for (int i = 0; i < kRan1TableLength; i++)
      table[i] = entries[i].value;
  }
  Entry entries[kRan1TableLength];
};

} // namespace
} // namespace brisolt::detail

#endif
