/*
 * Turns a box on disk into a request for its constrained counterpart and carries that request out.
 * storedBoxRequest refuses metadata that cannot serve as a starting point and copies the
 * description of the rest. constrainStoredBox then synthesises twice in the runner's one buffer:
 * first unconstrained, to compare with the stored box, then conditioned on the request's lines.
 */
#include "driver/stored/stored_box_constraint.hpp"

#include <cstdint>

#include "driver/base/run_errors.hpp"
#include "driver/stored/stored_box_remake.hpp"

namespace galevox {

std::string laterCommand(const std::string &earlier, const std::string &command) {
  // For example, "a" followed by "b" is recorded as "a; then b", and constraining adds to the
  // history instead of replacing it.
  return earlier.empty() ? command : earlier + "; then " + command;
}

BoxRequest storedBoxRequest(const std::string &infoFile, const std::optional<BoxMetadata> &metadata,
                            const std::string &command) {
  if (!metadata)
    throw InputError(RunField::None,
                     infoFile + ": the box has no metadata file (NAME_u.json beside the info "
                                "file), from which a constrained box takes the hub and the "
                                "box's description");
  const BoxDescription &d = metadata->description;
  if (d.scaling)
    throw InputError(RunField::None,
                     {metadata->path + ": the box is scaled; a constrained box is made from the "
                                       "box as synthesised: constrain the unscaled box, or make "
                                       "the box with ",
                      RunField::Constraints});
  if (d.constraints)
    throw InputError(RunField::None,
                     metadata->path +
                         ": the box is constrained already; constrain the unconstrained box");
  if (!d.hub)
    throw InputError(RunField::None,
                     {metadata->path + ": the box's metadata records no hub, which maps the "
                                       "series' time to x and places their points; make the box "
                                       "with ",
                      RunField::HubSpeed, " and ", RunField::HubHeight});
  BoxRequest request;
  request.description = d;
  // The command is the one field of the description that changes here; the constraint lines are
  // not set, so the caller adds them to the request.
  request.description.command = laterCommand(d.command, command);
  return request;
}

BoxRun constrainStoredBox(Runner &runner, const RunParameters &p, const BoxRequest &request,
                          const BoxMetadata &stored, bool publish) {
  // The allocation comes first because the check below writes its remake into this buffer, and it
  // counts the lines so that the conditioned synthesis fits as well.
  runner.allocate(p, static_cast<std::int64_t>(request.constraintLines.size()));
  checkRemakeIsStoredBox(p, runner.buffer(), stored);
  if (publish)
    return runner.run(p, request);
  // Without publishing, the description is all that is filled in; the other fields keep their
  // defaults.
  BoxRun kept;
  kept.description = runner.synthesiseInMemory(p, request);
  return kept;
}

} // namespace galevox
