// A box conditioned on series along whole x-lines: the box plus R H' w with
// (H R H') w = d - H u, R the covariance the synthesis gives the box. The
// lines act alike on every x-plane, so the system splits into one small
// Hermitian solve per x wave number; the correction is summed plane by plane
// from the lateral covariances and transformed along x.
#ifndef BRISOLT_CONDITIONING_HPP
#define BRISOLT_CONDITIONING_HPP

#include <cstdint>

#include "brisolt/brisolt.h"

namespace brisolt {

// Refuses what brisolt_constrain refuses (naming `function`), then adds the
// correction to the box in Data; returns the largest |H u - d| afterwards.
double constrainBox(const char *function, const brisolt_box &box, float *Data, std::int64_t count,
                    const brisolt_constraint_line *lines);

// An upper bound of the heap bytes constrainBox allocates with `threads`
// threads; -1 for counts the synthesis refuses.
std::int64_t constrainWorkingBytes(const brisolt_box &box, std::int64_t count, int threads);

} // namespace brisolt

#endif
