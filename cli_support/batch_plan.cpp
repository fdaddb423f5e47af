/*
 * Turns a parsed command line into a list of checked boxes, describes that list as text, and runs
 * one box of it. planBatch converts the typed fields once, copies the result per seed and refuses
 * bad input by throwing Exit. describePlan and runPlannedBox take the finished plan and only read
 * it. The boxes of a batch differ in seed and file names alone, so the first one stands for the
 * grid and memory of them all.
 */
#include "batch_plan.hpp"

#include <brisolt/brisolt.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "box_file_set.hpp"
#include "box_scaling.hpp"
#include "bts_file.hpp"
#include "design_standard.hpp"
#include "memory_need.hpp"
#include "number_text.hpp"
#include "output_names.hpp"
#include "run_box.hpp"
#include "run_checks.hpp"
#include "run_errors.hpp"
#include "run_options.hpp"
#include "seed_list.hpp"

namespace galevox::cli {
namespace {

// An empty folder leaves the name as it is, and an absolute name replaces the folder, as operator/
// of std::filesystem::path has it.
std::string inFolder(const std::string &folder, const std::string &name) {
  return folder.empty() ? name : (std::filesystem::path(folder) / name).string();
}

// Files of one box of a batch: box_s0001_u.bin, ..., named after the seed.
std::array<std::string, 3> batchFileNames(const std::string &folder, std::int32_t seed) {
  char stem[32];
  // Pads to at least four digits and never cuts: seed 7 gives box_s0007, seed 123456 gives
  // box_s123456. A 32-bit seed takes at most 11 characters, so the stem needs 17 bytes with its
  // terminator.
  std::snprintf(stem, sizeof stem, "box_s%04d", static_cast<int>(seed));
  return {inFolder(folder, std::string(stem) + "_u.bin"),
          inFolder(folder, std::string(stem) + "_v.bin"),
          inFolder(folder, std::string(stem) + "_w.bin")};
}

// Takes a count of floats, not bytes: 262144 floats make 1 MiB.
double mebibytes(std::int64_t floats) {
  return double(floats) * sizeof(float) / (1024.0 * 1024.0);
}

} // namespace

std::string fileList(const RunParameters &box, const BoxRequest &request) {
  std::string list;
  for (const PlannedFile &file : plannedFiles(box, request))
    list += " " + file.name;
  return list;
}

BatchPlan planBatch(const CommandLine &commandLine, std::FILE *warnings) {
  BatchPlan plan;
  plan.outDir = commandLine.outDir;
  try {
    // A copy, because commandLine is const. prepareRequest comes first so that convertRunFields
    // reads the fields as that call leaves them.
    RunFieldTexts fields = commandLine.fields;
    plan.request = prepareRequest(fields, commandLine.request);
    RunParameters base = convertRunFields(fields);
    if (commandLine.seeds) {
      std::vector<std::int32_t> seeds;
      // A bad seed list arrives as std::invalid_argument, which carries no field, so the option is
      // named here. The Exit then passes the outer handler, which takes InputError.
      try {
        seeds = parseSeedList(*commandLine.seeds);
      } catch (const std::invalid_argument &e) {
        throw Exit(kUsage, std::string("--seeds: ") + e.what());
      }
      if (holdsSeedsZeroAndOne(seeds) && warnings != nullptr)
        std::fputs("galevox: warning: seeds 0 and 1 give the same box\n", warnings);
      for (std::int32_t seed : seeds) {
        // Grid, extents and tensor stay those of base; the code below relies on this when it looks
        // at the first box alone.
        RunParameters box = base;
        box.seed = seed;
        box.fileNames = batchFileNames(plan.outDir, seed);
        plan.boxes.push_back(box);
      }
    } else {
      // An empty name must stay empty: joined to the folder "out" it would become "out/" and no
      // longer look empty.
      for (auto &name : base.fileNames)
        name = name.empty() ? name : inFolder(plan.outDir, name);
      plan.boxes.push_back(base);
    }
    // All boxes are checked before the plan is returned, so a refusal of the last seed comes
    // before the first box is run.
    for (const RunParameters &box : plan.boxes) {
      checkRunParameters(box);
      checkOutputNames(box, plan.request);
      checkRequest(box, plan.request);
    }
  } catch (const InputError &e) {
    // refuseInput always throws, so front() below is not reached with a half-built plan.
    refuseInput(e);
  }
  const std::optional<std::string> warning = zeroBoxWarning(plan.boxes.front());
  if (warning && warnings != nullptr)
    std::fprintf(warnings, "galevox: warning: %s\n", warning->c_str());
  const RunParameters &first = plan.boxes.front();
  // One count serves the batch, since the boxes share their grid. An empty result means that the
  // size cannot be addressed, and it ends as a usage error before a caller allocates anything.
  const auto floats = boxBufferFloats(first.pointsLong, first.pointsWide, first.pointsHigh);
  if (!floats)
    throw Exit(kUsage, "the grid " + std::to_string(first.pointsLong) + " x " +
                           std::to_string(first.pointsWide) + " x " +
                           std::to_string(first.pointsHigh) +
                           " is too large to address; use fewer points");
  plan.bufferFloats = *floats;
  return plan;
}

std::string describePlan(const BatchPlan &plan) {
  const RunParameters &p = plan.boxes.front();
  std::ostringstream out;
  // The spacing is worked out from the extents: a length of 128 over 64 points prints as 2.
  out << "grid      " << p.pointsLong << " x " << p.pointsWide << " x " << p.pointsHigh
      << " points\n"
      << "extents   " << p.fieldLength << " x " << p.fieldWidth << " x " << p.fieldHeight << "\n"
      << "spacing   " << p.fieldLength / float(p.pointsLong) << " x "
      << p.fieldWidth / float(p.pointsWide) << " x " << p.fieldHeight / float(p.pointsHigh) << "\n"
      << "tensor    alpha-eps " << p.alphaEpsilon << ", L " << p.L << ", gamma " << p.gamma
      << ", high-frequency compensation " << (p.highFrequencyCompensation ? "on" : "off") << "\n";
  if (const auto &standard = plan.request.description.designStandard)
    out << "standard  " << standard->model << ", sigma1 " << shortestText(standard->sigma1)
        << ", sigma_iso " << shortestText(standard->sigmaIso) << ", L "
        << shortestText(standard->lengthScale) << ", Gamma " << shortestText(standard->gamma)
        << ", alpha-eps " << shortestText(standard->alphaEpsilon) << "\n";
  // Set after the grid and tensor lines on purpose: with one fixed decimal an alpha-eps of 0.02
  // would print as 0.0.
  out.setf(std::ios::fixed);
  out.precision(1);
  const std::int64_t working = brisolt_working_bytes(p.pointsLong, p.pointsWide, p.pointsHigh);
  // Brought from bytes to floats so that it can be added to bufferFloats.
  const std::int64_t workingFloats = working / std::int64_t{sizeof(float)};
  out << "memory    " << mebibytes(plan.bufferFloats + workingFloats)
      << " MiB in all: " << mebibytes(plan.bufferFloats) << " MiB box buffer (" << plan.bufferFloats
      << " floats) and " << mebibytes(workingFloats) << " MiB of working memory; "
      << mebibytes(plan.bufferFloats / 4) << " MiB of files per box\n"
      << "boxes     " << plan.boxes.size() << "\n";
  for (const RunParameters &box : plan.boxes)
    out << "seed " << box.seed << ":" << fileList(box, plan.request) << "\n";
  return out.str();
}

// Exceptions of other types pass through to the caller.
std::string boxFilesFailure(const std::function<void()> &publish) {
  try {
    publish();
  } catch (const ScalingError &e) {
    return e.what();
  } catch (const BtsRangeError &e) {
    return e.what();
  } catch (const FileError &e) {
    return "cannot write " + e.describe();
  }
  return {};
}

// index counts from 0 and is not range-checked.
BoxOutcome runPlannedBox(const BatchPlan &plan, std::size_t index, float *buffer) {
  const RunParameters &box = plan.boxes[index];
  const std::string which =
      plan.boxes.size() > 1 ? "seed " + std::to_string(box.seed) + ": " : std::string();
  const auto start = std::chrono::steady_clock::now();
  const std::string failure = boxFilesFailure([&] { runBox(box, buffer, plan.request); });
  if (!failure.empty())
    return {false, which + failure};
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  // substr(1) drops the blank that fileList puts before the first name, so the list must not be
  // empty. Index 1 of 5 with seed 7 starts as "box 2/5 seed 7: ".
  return {true, formatInCLocale("box %zu/%zu seed %d: %s (%.2f s)", index + 1, plan.boxes.size(),
                                static_cast<int>(box.seed),
                                fileList(box, plan.request).substr(1).c_str(), seconds.count())};
}

} // namespace galevox::cli
