// A part of a box for a synthesis spread over several processes: the
// x-planes of a range of mirrored pairs. Pair p (0 <= p <= n1/2) holds plane p
// and its mirror n1 - p; the mixing step of the inverse real transform and
// the conjugate partners of the half spectrum only pair a plane with its
// mirror, so a part can be coloured and transformed in its planes on its own.
// A part stores its planes in increasing x order: the low planes
// [first, end) up to n1/2, then the high planes (mirrors above n1/2).
#ifndef BRISOLT_BOX_PART_HPP
#define BRISOLT_BOX_PART_HPP

#include <algorithm>
#include <cstddef>

namespace brisolt::detail {

struct BoxPart {
  std::size_t lowFirst, lowEnd;   // planes [lowFirst, lowEnd)
  std::size_t highFirst, highEnd; // planes [highFirst, highEnd), all above n1/2

  // Pairs [firstPair, endPair) of an axis of n1 planes (0 <= firstPair <=
  // endPair <= n1/2 + 1).
  static BoxPart ofPairs(std::size_t n1, std::size_t firstPair, std::size_t endPair) {
    const std::size_t half = n1 / 2;
    // Mirrors n1 - p of the pairs 1 <= p < n1/2 in the range, in increasing order.
    const std::size_t lowestMirrored = std::max<std::size_t>(firstPair, 1);
    const std::size_t endMirrored = std::min(endPair, half);
    if (endMirrored <= lowestMirrored)
      return {firstPair, endPair, n1, n1};
    return {firstPair, endPair, n1 - endMirrored + 1, n1 - lowestMirrored + 1};
  }
  static BoxPart whole(std::size_t n1) { return ofPairs(n1, 0, n1 / 2 + 1); }

  // One past the last plane.
  std::size_t end() const { return highEnd > highFirst ? highEnd : lowEnd; }
  std::size_t planes() const { return (lowEnd - lowFirst) + (highEnd - highFirst); }
  bool holds(std::size_t i) const {
    return (i >= lowFirst && i < lowEnd) || (i >= highFirst && i < highEnd);
  }
  // Position of a held plane among the part's planes.
  std::size_t slot(std::size_t i) const {
    return i < lowEnd ? i - lowFirst : (lowEnd - lowFirst) + (i - highFirst);
  }
  // Planes of the part below plane n.
  std::size_t heldBelow(std::size_t n) const {
    return std::clamp(n, lowFirst, lowEnd) - lowFirst +
           (std::clamp(n, highFirst, highEnd) - highFirst);
  }
  // The plane at a position.
  std::size_t plane(std::size_t slot) const {
    const std::size_t low = lowEnd - lowFirst;
    return slot < low ? lowFirst + slot : highFirst + (slot - low);
  }
};

} // namespace brisolt::detail

#endif
