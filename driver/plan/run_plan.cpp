/*
 * Turns a front end's collected inputs into a checked plan: one request shared by the boxes, and
 * one set of run parameters per box. planBoxes resolves the hub and scaling first, because sizing
 * the grid reads the hub, then converts the fields once and copies the result for each seed, so
 * the boxes of a batch differ only in seed and file names. Checks that need the converted grid
 * follow, and the constraints are added to the request after them. planRun adds the buffer size,
 * and describePlan prints the finished plan, taking the first box as the model for the grid.
 */
#include "driver/plan/run_plan.hpp"

#include <brisolt/brisolt.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "driver/base/number_text.hpp"
#include "driver/constraints/series_constraints.hpp"
#include "driver/files/box_file_checks.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/library/memory_need.hpp"
#include "driver/plan/grid_sizing.hpp"
#include "driver/plan/run_checks.hpp"

namespace galevox {
namespace {

// In the order of the arrays in withStandardTensor, where one index picks the field, its input and
// its derived value together.
constexpr RunField kTensorFields[3] = {RunField::AlphaEpsilon, RunField::L, RunField::Gamma};

// An empty folder leaves the name as it is. An absolute name replaces the folder, as the path
// operator / does: "out" with "/tmp/u.bin" gives "/tmp/u.bin".
std::string inFolder(const std::string &folder, const std::string &name) {
  return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
}

// Files of one box of a batch: box_s0001_u.bin, ..., named after the seed.
std::array<std::string, 3> batchFileNames(const std::string &folder, std::int32_t seed) {
  // Room for the longest stem: "box_s", up to 11 characters of a 32-bit number and the closing
  // null make 17.
  char stem[32];
  // Four digits are a minimum width, not a limit: seed 7 gives box_s0007 and seed 123456 gives
  // box_s123456, so distinct seeds keep distinct names.
  std::snprintf(stem, sizeof stem, "box_s%04d", static_cast<int>(seed));
  return {inFolder(folder, std::string(stem) + "_u.bin"),
          inFolder(folder, std::string(stem) + "_v.bin"),
          inFolder(folder, std::string(stem) + "_w.bin")};
}

// The fields with the design standard's tensor in place of the start values.
// A tensor field the user gave as well must be the derived value itself.
RunFields withStandardTensor(RunFields fields, const std::vector<RunField> &givenTensor,
                             const DesignStandard &standard) {
  // These point into the by-value copy of the fields, so the writes below change what is returned
  // and leave the caller's inputs as they were.
  NumberInput *const tensor[3] = {&fields.alphaEpsilon, &fields.L, &fields.gamma};
  const double derived[3] = {standard.alphaEpsilon, standard.lengthScale, standard.gamma};
  for (int t = 0; t < 3; ++t) {
    const NumberInput value(derived[t]);
    // Tells a value the user typed from a window start value: a start value that differs is
    // replaced without complaint, a typed one is an error.
    const bool given =
        std::find(givenTensor.begin(), givenTensor.end(), kTensorFields[t]) != givenTensor.end();
    // Both sides go through the same field's conversion and are compared without a tolerance, so a
    // typed value has to match the derived one exactly.
    if (given && tensor[t]->extended(kTensorFields[t]) != value.extended(kTensorFields[t]))
      throw InputError(kTensorFields[t],
                       {kTensorFields[t], " and ", RunField::Model,
                        ": the design-standard route derives the tensor; give either the tensor "
                        "or the design-standard inputs"},
                       tensor[t]->text());
    *tensor[t] = value;
  }
  return fields;
}

// The part of the request that does not depend on the grid. The constraints are left to planBoxes,
// which has the converted grid they are added with.
BoxRequest requestOf(const RunInputs &inputs) {
  BoxRequest request;
  request.formats = inputs.formats;
  request.metadata = inputs.metadata;
  BoxDescription &d = request.description;
  d.command = inputs.command;
  d.designStandard = inputs.designStandard;
  d.hub = resolveHub(inputs.hub, inputs.designStandard);
  request.scaling = resolveScaling(inputs.scaling, inputs.designStandard);
  return request;
}

// Converts to double before multiplying, so a large count cannot overflow the integer. With 4-byte
// floats, 262144 of them give 1.0.
double mebibytes(std::int64_t floats) {
  return double(floats) * sizeof(float) / (1024.0 * 1024.0);
}

} // namespace

// The parameters come first, so that the ground and file checks work on a grid already accepted.
void checkPlannedBox(const RunParameters &p, const BoxRequest &request) {
  checkRunParameters(p);
  if (const std::optional<Hub> &hub = request.description.hub)
    checkGridAboveGround(p, *hub);
  checkBoxFiles(p, request);
}

// Throws on the first input that fails, so a caller gets either a complete list of boxes or none.
RunPlan planBoxes(const RunInputs &inputs) {
  checkOutputFolderName(inputs.outDir);
  RunPlan plan;
  plan.outDir = inputs.outDir;
  plan.threads = inputs.threads;
  plan.request = requestOf(inputs);
  // The standard's tensor goes in before the sizing, and the sizing before the conversion, so that
  // what is converted and checked is what will be synthesised. Sizing may add warnings to the
  // plan.
  const RunFields fields =
      sizedFields(inputs.designStandard ? withStandardTensor(inputs.fields, inputs.givenTensor,
                                                             *inputs.designStandard)
                                        : inputs.fields,
                  inputs.sizing, plan.request.description.hub, plan.warnings);
  const RunParameters base = convertRunFields(fields);
  if (inputs.seeds) {
    // Only a warning: both boxes stay in the plan.
    if (seedsRepeatABox(*inputs.seeds))
      plan.warnings.push_back("seeds 0 and 1 give the same box");
    for (std::int32_t seed : *inputs.seeds) {
      RunParameters box = base;
      box.seed = seed;
      box.fileNames = batchFileNames(plan.outDir, seed);
      plan.boxes.push_back(box);
    }
  } else {
    RunParameters box = base;
    // An empty name has to stay empty: joined to the folder it would become the folder's own path
    // and no longer read as missing.
    for (std::string &name : box.fileNames)
      name = name.empty() ? name : inFolder(plan.outDir, name);
    plan.boxes.push_back(box);
  }
  // Every box is checked before the plan is returned, so a bad file name for the last seed is
  // found before the first box is made.
  for (const RunParameters &box : plan.boxes)
    checkPlannedBox(box, plan.request);
  // Tested on the converted single-precision value, so an input that rounds to 0 there counts as
  // 0. The error names whichever scaling input the user gave.
  if (plan.request.scaling.method != ScalingRequest::Method::None && base.alphaEpsilon == 0.0f)
    throw InputError(inputs.scaling.toSigma1 ? RunField::ScaleToSigma : RunField::TargetSigma,
                     {"alfaeps is 0, so the box has no variance to scale; give ",
                      RunField::AlphaEpsilon, " above 0 or no scaling"});
  // One plane passes the hub once: u has no variance there.
  if (plan.request.scaling.method == ScalingRequest::Method::Sigma1AtHub && base.pointsLong == 1)
    throw InputError(RunField::ScaleToSigma,
                     {"a box of one plane along x has no variance of u at the hub to scale; give ",
                      RunField::PointsX, " above 1 or scale over the whole box"});
  // Comes after the box checks because it works from the base grid and the request's hub, and it
  // writes its results into the shared request.
  if (inputs.constraints.given())
    addConstraints(inputs.constraints, base, plan.request, plan.warnings);
  // Asked once of the base, so a batch gets one warning and not one per seed.
  if (const std::optional<std::string> warning = zeroBoxWarning(base))
    plan.warnings.push_back(*warning);
  return plan;
}

// The first box can stand for the rest because a batch shares one grid, so one buffer size fits
// each of them.
RunPlan planRun(const RunInputs &inputs) {
  RunPlan plan = planBoxes(inputs);
  const RunParameters &p = plan.boxes.front();
  const auto floats = boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh);
  if (!floats)
    throw InputError(RunField::None, "the grid " + std::to_string(p.pointsLong) + " x " +
                                         std::to_string(p.pointsWide) + " x " +
                                         std::to_string(p.pointsHigh) +
                                         " is too large to address; use fewer points");
  plan.bufferFloats = *floats;
  return plan;
}

std::string fileList(const RunParameters &box, const BoxRequest &request) {
  std::string list;
  for (const PlannedFile &file : plannedFiles(box, request))
    list += " " + file.name;
  return list;
}

// Needs a plan with at least one box. The memory line counts bufferFloats, which only planRun
// fills in.
std::string describePlan(const RunPlan &plan) {
  const RunParameters &p = plan.boxes.front();
  const std::array<float, 3> d = spacing(p);
  std::ostringstream out;
  const auto single = shortestFloatText;
  out << "grid      " << p.pointsLong << " x " << p.pointsWide << " x " << p.pointsHigh
      << " points\n"
      << "extents   " << single(p.fieldLength) << " x " << single(p.fieldWidth) << " x "
      << single(p.fieldHeight) << "\n"
      << "spacing   " << single(d[0]) << " x " << single(d[1]) << " x " << single(d[2]) << "\n"
      << "tensor    alpha-eps " << single(p.alphaEpsilon) << ", L " << single(p.L) << ", gamma "
      << single(p.gamma) << ", high-frequency compensation "
      << (p.highFrequencyCompensation ? "on" : "off") << "\n";
  if (const auto &standard = plan.request.description.designStandard)
    out << "standard  " << standard->model << ", sigma1 " << shortestText(standard->sigma1)
        << ", sigma_iso " << shortestText(standard->sigmaIso) << ", L "
        << shortestText(standard->lengthScale) << ", Gamma " << shortestText(standard->gamma)
        << ", alpha-eps " << shortestText(standard->alphaEpsilon) << "\n";
  if (const auto &hub = plan.request.description.hub) {
    // What the reader sees, in the single precision it holds the grid in.
    const float halfWidth = static_cast<float>(p.pointsWide - 1) * d[1] / 2.0f;
    // From centre to outermost node, hence one spacing fewer than points: 32 points 5 m apart give
    // 77.5 m, so a hub at 100 m puts z from 22.5 to 177.5 m.
    const float halfHeight = static_cast<float>(p.pointsHigh - 1) * d[2] / 2.0f;
    const auto height = static_cast<float>(hub->height), speed = static_cast<float>(hub->speed);
    // The period counts every spacing along x, not one fewer as the width does: 1024 points 1 m
    // apart at 10 m/s last 102.4 s.
    out << "reader    y " << single(-halfWidth) << " to " << single(halfWidth) << " m, z "
        << single(height - halfHeight) << " to " << single(height + halfHeight) << " m, dt "
        << single(d[0] / speed) << " s, period "
        << single(static_cast<float>(p.pointsLong) * d[0] / speed) << " s\n";
  }
  double fileBytes = 0.0;
  for (const PlannedFile &file : plannedFiles(p, plan.request))
    fileBytes += static_cast<double>(plannedBytes(file, p));
  // Affects only the doubles streamed from here on; the values formatted by shortestText are
  // already strings.
  out.setf(std::ios::fixed);
  out.precision(1);
  const auto lines = static_cast<std::int64_t>(plan.request.constraintLines.size());
  // Must come before memoryNeed, whose answer depends on the number of threads the library will
  // use.
  useThreads(plan.threads);
  const std::optional<MemoryNeed> need = memoryNeed(p, lines);
  // Without an estimate the working memory is counted as 0, and the total is the box buffer alone.
  const std::int64_t working = need ? static_cast<std::int64_t>(need->workingBytes) : 0;
  const std::int64_t workingFloats = working / std::int64_t{sizeof(float)};
  out << "memory    " << mebibytes(plan.bufferFloats + workingFloats)
      << " MiB in all: " << mebibytes(plan.bufferFloats) << " MiB box buffer (" << plan.bufferFloats
      << " floats) and " << mebibytes(workingFloats) << " MiB of working memory"
      << (lines > 0 ? " (the constrained synthesis's)" : "") << "; about "
      << fileBytes / (1024.0 * 1024.0) << " MiB of files per box\n"
      << "boxes     " << plan.boxes.size() << "\n";
  if (const auto &c = plan.request.description.constraints)
    out << "constrain " << c->points << " point" << (c->points == 1 ? "" : "s") << " of " << c->file
        << ", " << c->components << " component" << (c->components == 1 ? "" : "s")
        << ", series step " << shortestText(c->seriesStep) << " s, box step "
        << shortestText(c->boxStep) << " s"
        << (c->resampling == "none" ? "" : ", resampled (" + c->resampling + ")") << "\n";
  for (const RunParameters &box : plan.boxes)
    out << "seed " << box.seed << ":" << fileList(box, plan.request) << "\n";
  return out.str();
}

} // namespace galevox
