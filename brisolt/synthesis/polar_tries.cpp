// The draws of ran1 take a Lehmer step of the word, then hand out the table
// entry that the last value points to and put the new word in its place.
// Only the second part is a chain: each table index comes from the value
// just loaded. So the words are stepped two at a time in SIMD lanes, ahead
// of the chain; each entry holds the entry its value points to, so the chain
// is one load a draw; and the conversion to floats and the acceptance test
// of a try run beside the chain's loads instead of after them.
#include "synthesis/polar_tries.hpp"

#include <emmintrin.h>

#include <cstdint>

#include "kit/ran1_step.hpp"

namespace brisolt::detail {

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

// ran1 cuts its result to the double kRan1UpperCut and returns it as a float;
// no float lies between that double and its float rounding, so a float minimum
// with the rounded cut gives the same values.
constexpr float kUpperCut = (float)kRan1UpperCut;
static_assert((double)kUpperCut > kRan1UpperCut &&
                  (double)(kUpperCut - 5.9604645e-8f) < kRan1UpperCut,
              "the float cut must be the first float above the double cut");

// r2 in (0, 1) for r2 >= 0, on its bits: one unsigned comparison.
constexpr unsigned kBelowOneBits = 0x3F800000u - 1u;

// A table entry with the entry its value points to: following `next` is the
// whole chain of a draw, one load, where the index would take a shift and an
// indexed load.
struct alignas(16) Entry {
  Entry *next;
  long value;
};

// The entries that the words in the two lanes point to.
__m128i entriesOf(__m128i words, __m128i entries) {
  static_assert(sizeof(Entry) == 16, "an entry is two 64-bit lanes");
  // The table divisor is 2^26: an index is the top bits of the value.
  return _mm_add_epi64(_mm_slli_epi64(_mm_srli_epi64(words, 26), 4), entries);
}

} // namespace

bool ran1Regular(long word, long lastValue, const long *table) {
  if (word < 1 || word >= kRan1Modulus || lastValue == 0)
    return false;
  for (int i = 0; i < kRan1TableLength; i++)
    if (table[i] == 0)
      return false;
  return true;
}

long polarTries(long &word, long &lastValue, long *table, long tries, float *points, long count) {
  if (tries <= 0)
    return count;
  Entry entries[kRan1TableLength];
  for (int i = 0; i < kRan1TableLength; i++)
    entries[i] = {&entries[table[i] >> 26], table[i]};
  Entry *current = &entries[lastValue >> 26];

  const std::uint64_t first = mulMod((std::uint64_t)word, kRan1Multiplier);
  // The words of the next try's two draws, in the low and high lane.
  __m128i words = _mm_set_epi64x((long long)mulMod(first, kRan1Multiplier), (long long)first);
  const __m128i base = _mm_set1_epi64x((long long)(std::uintptr_t)entries);
  __m128i pointers = entriesOf(words, base);
  __m128i used = words, handedOut = _mm_setzero_si128();
  const __m128i twoSteps = _mm_set1_epi64x((long long)kTwoSteps);
  const __m128i modulus = _mm_set1_epi64x(kRan1Modulus);
  const __m128d scale = _mm_set1_pd(kRan1Scale);
  const __m128 cut = _mm_set1_ps(kUpperCut);
  const __m128d one = _mm_set1_pd(1.0);
  for (long t = 0; t < tries; t++) {
    // Each entry is read whole before the new word takes its place.
    Entry *const e1 = current;
    const __m128i old1 = _mm_load_si128((const __m128i *)e1);
    Entry *const e2 = e1->next;
    _mm_store_si128((__m128i *)e1, _mm_unpacklo_epi64(pointers, words));
    const __m128i old2 = _mm_load_si128((const __m128i *)e2);
    current = e2->next;
    _mm_store_si128((__m128i *)e2, _mm_unpackhi_epi64(pointers, words));
    handedOut = _mm_unpackhi_epi64(old1, old2);
    used = words;
    const __m128i product = _mm_mul_epu32(words, twoSteps);
    const __m128i once =
        _mm_add_epi64(_mm_and_si128(product, modulus), _mm_srli_epi64(product, 31));
    words = _mm_add_epi64(_mm_and_si128(once, modulus), _mm_srli_epi64(once, 31));
    pointers = entriesOf(words, base);
    // Both draws as ran1 returns them, then 2 x - 1 as gasdev forms them.
    const __m128i values = _mm_shuffle_epi32(handedOut, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128 drawn = _mm_min_ps(_mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(values), scale)), cut);
    const __m128d drawnDouble = _mm_cvtps_pd(drawn);
    const __m128 w = _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(drawnDouble, drawnDouble), one));
    const __m128 squares = _mm_mul_ps(w, w);
    const __m128 r2 = _mm_add_ss(squares, _mm_shuffle_ps(squares, squares, 1));
    // Stored before it is judged; a rejected try is overwritten by the next.
    _mm_storel_pi((__m64 *)(points + 2 * count), w);
    const unsigned bits = (unsigned)_mm_cvtsi128_si32(_mm_castps_si128(r2));
    count += bits - 1u < kBelowOneBits ? 1 : 0;
  }
  for (int i = 0; i < kRan1TableLength; i++)
    table[i] = entries[i].value;
  lastValue = (long)_mm_cvtsi128_si64(_mm_unpackhi_epi64(handedOut, handedOut));
  word = (long)_mm_cvtsi128_si64(_mm_unpackhi_epi64(used, used));
  return count;
}

} // namespace brisolt::detail
