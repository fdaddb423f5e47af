/*
 * Shrinks a byte range inward to page boundaries before handing it to madvise.
 */
#include "runtime/whole_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

bool brisolt::detail::adviseWholePages(const void *first, std::size_t bytes, int advice) {
  static const std::uintptr_t page = (std::uintptr_t)sysconf(_SC_PAGESIZE);
  // With 4096-byte pages, 10000 bytes from address 5000 become 8192 to 12288, one page.
  const std::uintptr_t start = ((std::uintptr_t)first + page - 1) & ~(page - 1);
  const std::uintptr_t end = ((std::uintptr_t)first + bytes) & ~(page - 1);
  return start >= end || madvise((void *)start, end - start, advice) == 0;
}
