/*
 * Reads a stored box and writes a second one that follows given time series, under names derived
 * from the first. The options are parsed, the box is checked, and its recorded parameters and
 * request are reused with new file names, formats and constraints. Input refused on the way is
 * worded by a lookup that prefers the box's own metadata keys to option names. The runner is
 * created after these checks, and its folder is kept once the run has succeeded.
 */
#include "cli/constrain_command.hpp"

#include <CLI/CLI.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_support/galevox_options.hpp"
#include "cli_support/progress_display.hpp"
#include "cli_support/run_options.hpp"
#include "cli_support/tool_exit.hpp"
#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/constraints/series_constraints.hpp"
#include "driver/files/box_file_checks.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/plan/run_inputs.hpp"
#include "driver/run/planned_box.hpp"
#include "driver/run/runner.hpp"
#include "driver/stored/stored_box_constraint.hpp"

namespace galevox::cli {
namespace {

namespace fs = std::filesystem;

// The texts stay as typed here. The format list is parsed in runConstrain, so a bad list is
// refused in the same way as the other inputs.
struct ConstrainOptions {
  std::string box;
  std::string constraints;
  std::string outDir; // empty: the box's own folder
  std::string formats = "raw";
  bool compress = false;
  bool quiet = false;
  int threads = 0;
};

// The options are bound to the members of o by reference and filled in by parseOrExit, so o has to
// exist before the app and is complete only after that call.
ConstrainOptions parseConstrainOptions(int argc, const char *const *argv) {
  ConstrainOptions o;
  CLI::App app{"Constrains a box already on disk, given by its metadata file (NAME_u.json), to "
               "the series of a time-series file: the box that the run which made it gives "
               "with --constraints, byte for byte (the box is checked against its metadata "
               "file, made again from its parameters and seed, which must give the stored box "
               "bit for bit, then conditioned on the series). The files take the box's names with "
               "\"_constrained\" added "
               "(NAME_constrained_u.bin, ...); the box itself is left as it is. The box needs "
               "its metadata file with the hub, and must not be scaled.",
               "galevox constrain"};
  app.get_formatter()->column_width(34);
  app.add_option("box", o.box,
                 "Metadata file of the box (its info file, with the metadata "
                 "file beside it)")
      ->type_name(kFileValue)
      ->required();
  app.add_option("--constraints", o.constraints,
                 "Time-series file (TurbSim's user time-series format) whose series the box "
                 "holds at their points, their means removed")
      ->type_name(kFileValue)
      ->required();
  app.add_option("--out-dir", o.outDir, "Folder for the files (default: the box's folder)")
      ->type_name(kFolderValue);
  app.add_option("--format", o.formats, "Formats to write, comma-separated: raw, bts, wnd, netcdf")
      ->capture_default_str()
      ->type_name("LIST");
  app.add_flag("--compress", o.compress, "Deflate the netCDF variables");
  addThreadsOption(app, o.threads, "Options");
  app.add_flag("--quiet,-q", o.quiet, "No progress on standard error");
  app.footer(kExitStatusHelp);
  parseOrExit(app, argc, argv);
  return o;
}

// What galevox constrain takes from the stored box is the box's, not an
// option of this command: named as the box's metadata file records it.
constexpr FieldName kStoredBoxNames[] = {
    {RunField::PointsX, "the box's grid.n[0]"},
    {RunField::PointsY, "the box's grid.n[1]"},
    {RunField::PointsZ, "the box's grid.n[2]"},
    {RunField::SpacingX, "the box's grid.spacing[0]"},
    {RunField::SpacingY, "the box's grid.spacing[1]"},
    {RunField::SpacingZ, "the box's grid.spacing[2]"},
    {RunField::AlphaEpsilon, "the box's tensor.alpha_epsilon"},
    {RunField::L, "the box's tensor.length_scale"},
    {RunField::Gamma, "the box's tensor.gamma"},
    {RunField::Seed, "the box's seed"},
    {RunField::FileU, "the constrained u file"},
    {RunField::FileV, "the constrained v file"},
    {RunField::FileW, "the constrained w file"},
    {RunField::HubSpeed, "the box's hub.speed"},
    {RunField::HubHeight, "the box's hub.height"},
    {RunField::ShearExponent, "the box's hub.shear_exponent"},
};

// The table is asked first because a refused grid or tensor value comes from the metadata file and
// no option here could change it. A field that is not in the table gives an empty name and falls
// back to its option.
std::string constrainFieldName(RunField field) {
  const std::string stored = nameIn(kStoredBoxNames, field);
  return stored.empty() ? optionName(field) : stored;
}

// "x_u.bin" -> "x_constrained_u.bin", "x.bin" -> "x_constrained.bin".
std::string constrainedName(const std::string &name, char component) {
  // The stem leaves out the folder and the extension, so the result is a bare file name;
  // constrainedNames puts the folder back.
  const fs::path path(name);
  std::string stem = path.stem().string();
  const std::string suffix = std::string("_") + component;
  // The suffix is two characters long, and the size test keeps the subtraction from wrapping on
  // shorter stems. The component has to match: for u, "x_v.bin" becomes "x_v_constrained.bin". A
  // stem that is nothing but the suffix is not split either, so "_u.bin" becomes
  // "_u_constrained.bin".
  if (stem.size() > suffix.size() && stem.compare(stem.size() - 2, 2, suffix) == 0)
    stem = stem.substr(0, stem.size() - 2) + "_constrained" + suffix;
  else
    stem += "_constrained";
  return stem + path.extension().string();
}

// The folders of the box's components below the folder the three share:
// empty for a box in one folder.
std::array<fs::path, 3> unsharedFolders(const std::array<std::string, 3> &names) {
  std::array<std::vector<fs::path>, 3> parts;
  for (int c = 0; c < 3; ++c) {
    const fs::path parent = fs::path(names[c]).parent_path();
    // A bare file name has an empty parent, which stands for the current folder. Absolute,
    // normalised paths let "a/../b" and "b" compare as equal. The normal form of a path ending in
    // "." ends in a separator, which iterates as an empty part; it is dropped so that it does not
    // count as a folder.
    for (const fs::path &part : fs::absolute(parent.empty() ? "." : parent).lexically_normal())
      if (!part.empty())
        parts[c].push_back(part);
  }
  std::size_t shared = 0;
  // Counts the leading parts that all three paths have in common, and stops at the end of the
  // shortest. For /d/uu, /d/vv and /d/ww these are "/" and "d", so shared is 2 and the loop below
  // leaves uu, vv and ww.
  while (shared < parts[0].size() && shared < parts[1].size() && shared < parts[2].size() &&
         parts[0][shared] == parts[1][shared] && parts[0][shared] == parts[2][shared])
    ++shared;
  std::array<fs::path, 3> folders;
  for (int c = 0; c < 3; ++c)
    for (std::size_t i = shared; i < parts[c].size(); ++i)
      folders[c] /= parts[c][i];
  return folders;
}

// Each constrained component beside its own file, or in --out-dir with the
// folders the components do not share (uu/x.bin, vv/x.bin -> DIR/uu/...,
// DIR/vv/...), so that components of one file name stay apart.
std::array<std::string, 3> constrainedNames(const std::array<std::string, 3> &names,
                                            const std::string &outDir) {
  const char components[3] = {'u', 'v', 'w'};
  const std::array<fs::path, 3> folders = unsharedFolders(names);
  std::array<std::string, 3> constrained;
  for (int c = 0; c < 3; ++c) {
    fs::path folder = fs::path(names[c]).parent_path();
    // With no --out-dir the component stays in its own folder. A box whose files share one folder
    // has nothing left over and goes straight into --out-dir.
    if (!outDir.empty())
      folder = folders[c].empty() ? fs::path(outDir) : fs::path(outDir) / folders[c];
    constrained[c] = (folder / constrainedName(names[c], components[c])).string();
  }
  return constrained;
}

} // namespace

int runConstrain(int argc, const char *const *argv) {
  const ConstrainOptions o = parseConstrainOptions(argc, argv);
  const BoxOnDisk box = checkBox(o.box);
  // argv starts at the word "constrain", so the tool's name is put in front to give the whole
  // command.
  BoxRequest request =
      storedBoxRequest(box.infoFile, box.metadata, "galevox " + commandText(argc, argv));
  // A copy, so box keeps the names of the stored files. Apart from the file names, the parameters
  // start as the stored box's, because the same box has to be made again from them.
  RunParameters p = box.parameters;
  p.fileNames = constrainedNames(p.fileNames, o.outDir);
  std::vector<std::string> warnings;
  try {
    request.formats = parseFormats(o.formats);
    // Set after parseFormats, whose result replaces the whole formats value.
    request.formats.compress = o.compress;
    ConstraintInputs inputs;
    inputs.file = o.constraints;
    // Warnings are collected here and printed after the try, so a command refused by one of these
    // checks prints none of them.
    addConstraints(inputs, p, request, warnings);
    checkOutputFolderName(o.outDir);
    // Checks the new names, already in p, with the formats chosen above; both have to be settled
    // first.
    checkBoxFiles(p, request);
  } catch (const InputError &e) {
    refuseInput(e, constrainFieldName);
  }
  for (const std::string &warning : warnings)
    std::fprintf(stderr, "galevox: warning: %s\n", warning.c_str());

  Runner runner({o.outDir, o.threads, progressOnStandardError(!o.quiet), nullptr});
  // The library makes the stored box again from its parameters and seed,
  // conditioned on the lines: the direct run's box, byte for byte.
  const BoxRun run = constrainStoredBox(runner, p, request, *box.metadata, true);
  if (!run.succeeded())
    throw Exit(kFailure, run.failure);
  // A failed run leaves by the throw above and never gets here.
  runner.keepFolder();
  writeStandardOutput("constrained:" + fileList(p, request) + residualNote(run.description) + "\n");
  return kSuccess;
}

} // namespace galevox::cli
