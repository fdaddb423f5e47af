// Advice to the kernel about the whole pages inside a range of memory; the
// pages the range shares with its neighbours are left as they are.
#ifndef BRISOLT_WHOLE_PAGES_HPP
#define BRISOLT_WHOLE_PAGES_HPP

#include <cstddef>

namespace brisolt::detail {

// madvise(advice) on the whole pages of [first, first + bytes); true when
// there are none or the kernel took the advice.
bool adviseWholePages(const void *first, std::size_t bytes, int advice);

} // namespace brisolt::detail

#endif
