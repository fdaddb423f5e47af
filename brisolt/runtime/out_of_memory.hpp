// Memory failures of the library's own allocations: thrown inside, reported
// at the C boundary through the fatal-error exit with the size that failed.
#ifndef BRISOLT_OUT_OF_MEMORY_HPP
#define BRISOLT_OUT_OF_MEMORY_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace brisolt {

class OutOfMemory : public std::bad_alloc {
public:
  explicit OutOfMemory(std::size_t bytes) : bytes_(bytes) {
    std::snprintf(message_, sizeof message_, "memory ran out: %zu bytes could not be allocated",
                  bytes);
  }
  const char *what() const noexcept override { return message_; }
  std::size_t bytes() const { return bytes_; }

private:
  std::size_t bytes_;
  char message_[80];
};

struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
template <typename T> using AlignedArray = std::unique_ptr<T[], FreeDeleter>;

// count elements of T at the given alignment (a power of two), the block
// rounded up to a whole number of alignments; throws OutOfMemory on failure.
template <typename T> AlignedArray<T> alignedArray(std::size_t count, std::size_t alignment) {
  if (count > (SIZE_MAX - alignment) / sizeof(T))
    throw OutOfMemory(SIZE_MAX);
  const std::size_t bytes = (count * sizeof(T) + alignment - 1) / alignment * alignment;
  void *block = std::aligned_alloc(alignment, bytes);
  if (block == nullptr)
    throw OutOfMemory(bytes);
  return AlignedArray<T>(static_cast<T *>(block));
}

} // namespace brisolt

#endif
