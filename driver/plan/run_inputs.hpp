// What a front end collected for a run, before anything is converted or
// checked: the window's fields, the design standard, the hub, the scaling,
// the constraints, the formats and, for a batch, the seeds and the folder. Numbers are typed
// texts or numbers (driver/base/number_input.hpp); planRun
// (driver/plan/run_plan.hpp) turns these into a checked plan.
#ifndef GALEVOX_DRIVER_PLAN_RUN_INPUTS_HPP
#define GALEVOX_DRIVER_PLAN_RUN_INPUTS_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/base/number_input.hpp"
#include "driver/box/design_standard_values.hpp"
#include "driver/box/hub.hpp"
#include "driver/box/output_formats.hpp"
#include "driver/box/scaling_request.hpp"
#include "driver/constraints/constraint_inputs.hpp"
#include "driver/plan/run_fields.hpp"

namespace galevox {

// The hub as given; an input not given is empty.
struct HubInputs {
  std::optional<NumberInput> speed, height, shearExponent;
};

struct ScalingInputs {
  bool toSigma1 = false; // sigma of u to sigma1 of the design standard, one factor for u, v, w
  bool atHub = false;    // with toSigma1: sigma of u at the hub point, not over the whole box
  std::optional<std::vector<NumberInput>> targets; // sigma u, v, w in m/s, one factor each
};

// A grid sized for the turbine: with the rotor diameter, dy = dz span the
// rotor and its margin node to node; with the duration, dx = hub speed *
// duration / nx. A spacing the user gave is kept, and a warning says when it
// does not cover the rotor or the duration.
struct TurbineSizing {
  std::optional<NumberInput> duration, rotorDiameter;
  std::array<bool, 3> spacingGiven{}; // dx, dy, dz typed by the user
};

struct RunInputs {
  RunFields fields; // the window's start values where a front end gives nothing
  // Tensor fields given by the user: with a design standard, each must equal
  // the derived value.
  std::vector<RunField> givenTensor;
  std::optional<DesignStandard> designStandard; // derived by deriveDesignStandard
  HubInputs hub;                                // with a design standard only the shear exponent
  TurbineSizing sizing;
  ScalingInputs scaling;
  ConstraintInputs constraints; // need the hub; not with a scaling
  OutputFormats formats;
  bool metadata = true;
  std::string command;
  // A batch: one box per seed, files box_sNNNN_* in place of the fields' names.
  std::optional<std::vector<std::int32_t>> seeds;
  std::string outDir; // folder of the files; empty: as named
  int threads = 0;    // the library's for the syntheses (0: BRISOLT_THREADS or all cores)
};

// The checked hub: the design standard's, or speed and height given together,
// each a finite number above 0, with a finite exponent of 0 or more (default
// 0.2, 0.11 for EWM). Throws InputError naming the input.
std::optional<Hub> resolveHub(const HubInputs &inputs,
                              const std::optional<DesignStandard> &standard);

// Target sigmas a float box can hold: its values reach several sigmas, and
// its smallest normal float is about 1.2e-38.
constexpr double kMinTargetSigma = 1e-30, kMaxTargetSigma = 1e30;

// The checked scaling. Throws InputError naming the input: both ways, sigma1
// without a design standard, targets that are not three finite numbers above 0.
ScalingRequest resolveScaling(const ScalingInputs &inputs,
                              const std::optional<DesignStandard> &standard);

// "raw,bts,wnd,netcdf" (any of them, at least one); throws InputError naming
// the unknown one.
OutputFormats parseFormats(const std::string &list);

// Whether two seeds of a batch give the same box as the library draws them
// (of the batch's distinct, non-negative seeds: 0 and 1).
bool seedsRepeatABox(const std::vector<std::int32_t> &seeds);

} // namespace galevox

#endif
