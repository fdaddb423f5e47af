#include "driver/stored/stored_box_remake.hpp"

#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/base/sha256.hpp"
#include "driver/box/box_view.hpp"
#include "driver/run/echo_discarded.hpp"
#include "driver/run/run_box.hpp"

namespace galevox {
namespace {

constexpr const char *kRoles[3] = {"u", "v", "w"};

// Component c as its raw file holds it: rows in file order.
std::string componentSha256(const BoxView &box, int c) {
  Sha256 digest;
  forEachRow(box, c, [&](const float *row, std::ptrdiff_t count) {
    digest.update(row, static_cast<std::size_t>(count) * sizeof(float));
  });
  return digest.hex();
}

// What the remake takes beyond the grid and tensor, which the reader compares
// between the info and metadata files.
std::string usedParameters(const RunParameters &p) {
  return "seed " + std::to_string(p.seed) + ", high-frequency compensation " +
         (p.highFrequencyCompensation ? "on" : "off");
}

} // namespace

void checkRemakeIsStoredBox(const RunParameters &p, float *buffer, const BoxMetadata &stored) {
  {
    const EchoDiscarded quiet;
    synthesise(p, buffer, {});
  }
  const BoxView box = BoxView::ofBuffer(p, buffer);
  std::string differing;
  for (int c = 0; c < 3; ++c) {
    const auto recorded = stored.files.find(kRoles[c]);
    if (recorded == stored.files.end() || componentSha256(box, c) != recorded->second.sha256)
      differing += std::string(differing.empty() ? "" : ", ") + kRoles[c];
  }
  if (!differing.empty())
    throw BoxReadError(stored.path + ": the box made again from what its files record (" +
                       usedParameters(p) + ") is not the stored box: the SHA-256 of the remade " +
                       differing +
                       " is not the one recorded for its file; a value in the metadata file was "
                       "edited, so the box cannot be made again to be constrained");
}

} // namespace galevox
