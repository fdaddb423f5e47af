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

// A table entry with the entry its value points to: following `next` is the
// whole chain of a draw, one load, where the index would take a shift and an
// indexed load.
struct alignas(16) Entry {
  Entry *next;
  long value;
};
static_assert(sizeof(Entry) == 16, "an entry is two 64-bit lanes");

// The generator in registers: the entry the last value points to, and the
// words of the next try's two draws in the low and high lane with the entries
// they point to.
struct Generator {
  Entry *current;
  __m128i words, pointers;
};

// The entries that the words in the two lanes point to; the table divisor is
// 2^26, so an index is the top bits of the value.
inline __m128i entriesOf(__m128i words, __m128i entries) {
  return _mm_add_epi64(_mm_slli_epi64(_mm_srli_epi64(words, 26), 4), entries);
}

// One try's two draws: the values handed out, in the low and high lane.
inline __m128i drawTry(Generator &g, __m128i entries) {
  // Each entry is read whole before the new word takes its place.
  Entry *const e1 = g.current;
  const __m128i old1 = _mm_load_si128((const __m128i *)e1);
  Entry *const e2 = e1->next;
  _mm_store_si128((__m128i *)e1, _mm_unpacklo_epi64(g.pointers, g.words));
  const __m128i old2 = _mm_load_si128((const __m128i *)e2);
  g.current = e2->next;
  _mm_store_si128((__m128i *)e2, _mm_unpackhi_epi64(g.pointers, g.words));
  const __m128i modulus = _mm_set1_epi64x(kRan1Modulus);
  const __m128i product = _mm_mul_epu32(g.words, _mm_set1_epi64x((long long)kTwoSteps));
  const __m128i once = _mm_add_epi64(_mm_and_si128(product, modulus), _mm_srli_epi64(product, 31));
  g.words = _mm_add_epi64(_mm_and_si128(once, modulus), _mm_srli_epi64(once, 31));
  g.pointers = entriesOf(g.words, entries);
  return _mm_unpackhi_epi64(old1, old2);
}

// The four draws of two tries as ran1 returns them, then 2 x - 1 as gasdev
// forms them: (w1, w2) of the first try in lanes 0 and 1, of the second in 2 and 3.
inline __m128 polarValues(__m128i first, __m128i second) {
  const __m128i four = _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128d scale = _mm_set1_pd(kRan1Scale);
  const __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(four), scale));
  const __m128 high =
      _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(four, four)), scale));
  const __m128 drawn = _mm_min_ps(_mm_movelh_ps(low, high), _mm_set1_ps(kUpperCut));
  const __m128d lowDouble = _mm_cvtps_pd(drawn);
  const __m128d highDouble = _mm_cvtps_pd(_mm_movehl_ps(drawn, drawn));
  const __m128d one = _mm_set1_pd(1.0);
  return _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(lowDouble, lowDouble), one)),
                       _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(highDouble, highDouble), one)));
}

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
  const __m128i base = _mm_set1_epi64x((long long)(std::uintptr_t)entries);
  const std::uint64_t first = mulMod((std::uint64_t)word, kRan1Multiplier);
  const __m128i words = _mm_set_epi64x((long long)mulMod(first, kRan1Multiplier), (long long)first);
  Generator g{&entries[lastValue >> 26], words, entriesOf(words, base)};
  // Two tries at a time, so that their four draws share the conversions.
  __m128i handedOut = _mm_setzero_si128();
  long t = 0;
  for (; t + 2 <= tries; t += 2) {
    const __m128i firstTry = drawTry(g, base);
    handedOut = drawTry(g, base);
    count = judge(polarValues(firstTry, handedOut), 2, points, count);
  }
  if (t < tries) {
    handedOut = drawTry(g, base);
    count = judge(polarValues(handedOut, handedOut), 1, points, count);
  }
  for (int i = 0; i < kRan1TableLength; i++)
    table[i] = entries[i].value;
  lastValue = (long)_mm_cvtsi128_si64(_mm_unpackhi_epi64(handedOut, handedOut));
  // The word of the last draw: one step before the next try's first.
  word = (long)mulMod((std::uint64_t)_mm_cvtsi128_si64(g.words), kStepBack);
  return count;
}

} // namespace brisolt::detail
