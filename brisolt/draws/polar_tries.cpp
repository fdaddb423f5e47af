// The draws of ran1 take a Lehmer step of the word, then hand out the table
// entry that the last value points to and put the new word in its place.
// Only the second part is a chain: each table index comes from the value
// just loaded. So the words are stepped two at a time in SIMD lanes, ahead
// of the chain; each entry holds the entry its value points to, so the chain
// is one load a draw; and the conversion to floats and the acceptance test
// of a try run beside the chain's loads instead of after them.
#include "draws/polar_tries.hpp"

#include "draws/kernels/polar_tries_kernel.hpp"

namespace brisolt::detail {

namespace {

// The generator in registers: the entry the last value points to, and the
// words of the next try's two draws in the low and high lane with the entries
// they point to.
struct Generator {
  Entry *current;
  __m128i words, pointers;
};

// The entries that the words in the two lanes point to.
inline __m128i entriesOf(__m128i words, __m128i entries) {
  return _mm_add_epi64(_mm_slli_epi64(_mm_srli_epi64(words, kIndexShift), kEntryShift), entries);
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
  return twiceLessOne(drawn);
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

namespace {

long polarTriesSse2(long &word, long &lastValue, long *table, long tries, float *points,
                    long count) {
  EntryTable t(table);
  const __m128i base = _mm_set1_epi64x((long long)(std::uintptr_t)t.entries);
  const std::uint64_t first = mulMod((std::uint64_t)word, kRan1Multiplier);
  const __m128i words = _mm_set_epi64x((long long)mulMod(first, kRan1Multiplier), (long long)first);
  Generator g{t.at(lastValue), words, entriesOf(words, base)};
  // Two tries at a time, so that their four draws share the conversions.
  __m128i handedOut = _mm_setzero_si128();
  long done = 0;
  for (; done + 2 <= tries; done += 2) {
    const __m128i firstTry = drawTry(g, base);
    handedOut = drawTry(g, base);
    count = judge(polarValues(firstTry, handedOut), 2, points, count);
  }
  if (done < tries) {
    handedOut = drawTry(g, base);
    count = judge(polarValues(handedOut, handedOut), 1, points, count);
  }
  t.save(table);
  lastValue = (long)_mm_cvtsi128_si64(_mm_unpackhi_epi64(handedOut, handedOut));
  // The word of the last draw: one step before the next try's first.
  word = (long)mulMod((std::uint64_t)_mm_cvtsi128_si64(g.words), kStepBack);
  return count;
}

} // namespace

long polarTries(long &word, long &lastValue, long *table, long tries, float *points, long count,
                KernelChoice kernel) {
  if (tries <= 0)
    return count;
  if (usesAvx2(kernel))
    return polarTriesAvx2(word, lastValue, table, tries, points, count);
  return polarTriesSse2(word, lastValue, table, tries, points, count);
}

} // namespace brisolt::detail
