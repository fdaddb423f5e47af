/*
 * Expands a seed list, so that "1-3,7" gives 1, 2, 3, 7 in the order typed. Each piece between
 * commas is parsed as one seed or as two ends of a range, checked for direction and total size,
 * then appended. Duplicates are sought at the end on a sorted copy, which leaves the returned
 * order alone.
 */
#include "cli_support/seed_list.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace galevox::cli {
namespace {

// At most this many boxes in one batch: a typo such as 1-2000000000 should
// not start a run that never ends.
constexpr std::int64_t kMaxSeeds = 1000000;

std::int32_t parseSeed(const std::string &text, const std::string &piece) {
  // Digits only, so signs and spaces are refused; the empty case covers an open range such as
  // "5-".
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    throw std::invalid_argument("\"" + piece + "\" is not a seed or a range like 1-100");
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > INT32_MAX)
    throw std::invalid_argument("seed " + text + " is beyond 2147483647");
  return static_cast<std::int32_t>(value);
}

} // namespace

std::vector<std::int32_t> parseSeedList(const std::string &list) {
  std::vector<std::int32_t> seeds;
  std::size_t start = 0;
  // The <= lets an empty list or a trailing comma yield an empty piece, which parseSeed refuses.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string piece = list.substr(start, comma - start);
    const std::size_t dash = piece.find('-');
    const std::int32_t first = parseSeed(piece.substr(0, dash), piece);
    const std::int32_t last =
        dash == std::string::npos ? first : parseSeed(piece.substr(dash + 1), piece);
    if (last < first)
      throw std::invalid_argument("range " + piece + " runs backwards; write it as low-high");
    // Tested before appending, so an oversized range takes no memory. The difference is one less
    // than the range's count, hence >=: 1-1000000 alone gives 999999 and passes, 0-1000000 does
    // not.
    if (static_cast<std::int64_t>(seeds.size()) + (std::int64_t(last) - first) >= kMaxSeeds)
      throw std::invalid_argument("more than 1000000 seeds; split the batch");
    // The counter is 64-bit because a 32-bit one would overflow after a last seed of 2147483647.
    for (std::int64_t s = first; s <= last; s++)
      seeds.push_back(static_cast<std::int32_t>(s));
    start = comma + 1;
  }
  std::vector<std::int32_t> sorted = seeds;
  std::sort(sorted.begin(), sorted.end());
  const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
  if (twice != sorted.end())
    throw std::invalid_argument("seed " + std::to_string(*twice) +
                                " appears more than once; each seed makes one box");
  return seeds;
}

} // namespace galevox::cli
