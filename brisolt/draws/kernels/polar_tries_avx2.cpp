// The tries of the polar method for processors with AVX2: the words of two
// tries are stepped in one register, and the four draws of two tries are
// converted in one register of four doubles. The target is AVX2 alone,
// without FMA, so that no multiply-add can form and every lane rounds as
// ran1 and gasdev do.
#include <immintrin.h>

#include <cstdint>

#include "kit/ran1_step.hpp"

#pragma GCC target("avx2")
#include "draws/kernels/polar_tries_kernel.hpp"

namespace brisolt::detail {

namespace {

constexpr std::uint64_t kFourSteps = mulMod(kTwoSteps, kTwoSteps);

// The entries that the words in the four lanes point to.
inline __m256i entriesOf(__m256i words, __m256i entries) {
  return _mm256_add_epi64(_mm256_slli_epi64(_mm256_srli_epi64(words, kIndexShift), kEntryShift),
                          entries);
}

// Hands out the value of the current entry and puts `entry` in its place;
// the entry is read whole first.
inline __m128i handOut(Entry *&current, __m128i entry) {
  Entry *const e = current;
  const __m128i old = _mm_load_si128((const __m128i *)e);
  current = e->next;
  _mm_store_si128((__m128i *)e, entry);
  return old;
}

// The four draws of two tries as ran1 returns them, then 2 x - 1 as gasdev
// forms them: (w1, w2) of the first try in lanes 0 and 1, of the second in 2 and 3.
inline __m128 polarValues(__m128i first, __m128i second) {
  const __m128i four = _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128 drawn = _mm_min_ps(
      _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(four), _mm256_set1_pd(kRan1Scale))),
      _mm_set1_ps(kUpperCut));
  return twiceLessOne(drawn);
}

} // namespace

long polarTriesAvx2(long &word, long &lastValue, long *table, long tries, float *points,
                    long count) {
  EntryTable t(table);
  Entry *current = t.at(lastValue);
  const __m256i base = _mm256_set1_epi64x((long long)(std::uintptr_t)t.entries);
  const __m256i modulus = _mm256_set1_epi64x(kRan1Modulus);
  const __m256i fourSteps = _mm256_set1_epi64x((long long)kFourSteps);
  // The words of the next two tries' draws, in draw order.
  std::uint64_t next[4];
  next[0] = mulMod((std::uint64_t)word, kRan1Multiplier);
  for (int l = 1; l < 4; l++)
    next[l] = mulMod(next[l - 1], kRan1Multiplier);
  __m256i words = _mm256_set_epi64x((long long)next[3], (long long)next[2], (long long)next[1],
                                    (long long)next[0]);
  __m256i pointers = entriesOf(words, base);
  // The values of the last try: the last one handed out in the high lane.
  __m128i lastTry = _mm_setzero_si128();
  long done = 0;
  for (; done + 2 <= tries; done += 2) {
    // (entry, word) of draws 1 and 3 in `odd`, of draws 2 and 4 in `even`.
    const __m256i odd = _mm256_unpacklo_epi64(pointers, words);
    const __m256i even = _mm256_unpackhi_epi64(pointers, words);
    const __m128i old1 = handOut(current, _mm256_castsi256_si128(odd));
    const __m128i old2 = handOut(current, _mm256_castsi256_si128(even));
    const __m128i old3 = handOut(current, _mm256_extracti128_si256(odd, 1));
    const __m128i old4 = handOut(current, _mm256_extracti128_si256(even, 1));
    const __m256i product = _mm256_mul_epu32(words, fourSteps);
    const __m256i once =
        _mm256_add_epi64(_mm256_and_si256(product, modulus), _mm256_srli_epi64(product, 31));
    words = _mm256_add_epi64(_mm256_and_si256(once, modulus), _mm256_srli_epi64(once, 31));
    pointers = entriesOf(words, base);
    lastTry = _mm_unpackhi_epi64(old3, old4);
    count = judge(polarValues(_mm_unpackhi_epi64(old1, old2), lastTry), 2, points, count);
  }
  if (done < tries) {
    const __m128i old1 =
        handOut(current, _mm256_castsi256_si128(_mm256_unpacklo_epi64(pointers, words)));
    const __m128i old2 =
        handOut(current, _mm256_castsi256_si128(_mm256_unpackhi_epi64(pointers, words)));
    lastTry = _mm_unpackhi_epi64(old1, old2);
    count = judge(polarValues(lastTry, lastTry), 1, points, count);
    word = (long)_mm256_extract_epi64(words, 1);
  } else {
    // One step before the next try's first word.
    word = (long)mulMod((std::uint64_t)_mm256_extract_epi64(words, 0), kStepBack);
  }
  t.save(table);
  lastValue = (long)_mm_extract_epi64(lastTry, 1);
  return count;
}

} // namespace brisolt::detail
