// A box on disk constrained to series: galevox constrain and Python's
// Box.constrain of a loaded box make the box its files record again and
// condition that synthesis on the series, the box that the run which made it
// gives with the constraints, byte for byte.
#ifndef GALEVOX_DRIVER_STORED_STORED_BOX_CONSTRAINT_HPP
#define GALEVOX_DRIVER_STORED_STORED_BOX_CONSTRAINT_HPP

#include <optional>
#include <string>

#include "driver/box/box.hpp"
#include "driver/box/box_request.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/run/runner.hpp"

namespace galevox {

// The command a box made from another records: the other's, then `command`
// ("<earlier>; then <command>"), or `command` alone.
std::string laterCommand(const std::string &earlier, const std::string &command);

// The request of the box constrained from the box on disk whose info file is
// `infoFile`: its metadata's description, `command` recorded after the box's
// own (laterCommand). An unscaled, unconstrained box with a metadata file
// whose checksums hold is the synthesis of its parameters and seed; anything
// else is refused: throws InputError (field None) naming the file, for a box
// without a metadata file, a scaled or constrained box, or one whose metadata
// records no hub (which maps the series' time to x and places their points).
BoxRequest storedBoxRequest(const std::string &infoFile, const std::optional<BoxMetadata> &metadata,
                            const std::string &command);

// Constrains the stored box in `runner`: allocates its buffer for run p and
// the request's lines (MemoryError), makes the box again and checks it is the
// stored one bit for bit (checkRemakeIsStoredBox: BoxReadError), then
// synthesises it conditioned on the lines. With `publish`, the box's files
// are written as the request asks (Runner::run, the outcome's failure says
// what failed); without, the box stays in the runner's buffer and the
// outcome's description records its largest residual.
BoxRun constrainStoredBox(Runner &runner, const RunParameters &p, const BoxRequest &request,
                          const BoxMetadata &stored, bool publish);

} // namespace galevox

#endif
