/*
 * Defines the command line of a run and converts it into a plan. parseCommandLine binds options to
 * a CommandLine, mostly as unconverted text, and after the parse records which tensor and spacing
 * options were really given, since their texts hold defaults as well. planCommandLine then moves
 * those texts into RunInputs, where an empty text means not given, and lets planRun decide.
 * Refused values surface there as InputError and end the tool. The thread option and the quoted
 * command text are shared with other commands.
 */
#include "cli_support/galevox_options.hpp"

#include <CLI/CLI.hpp>
#include <brisolt/brisolt.h>

#include <string>
#include <utility>

#include "cli_support/run_options.hpp"
#include "cli_support/seed_list.hpp"
#include "driver/base/number_text.hpp"
#include "driver/plan/design_standard.hpp"

namespace galevox::cli {

namespace {

// Binds the options to r by reference, so r has to outlive the parse. The groups are headings in
// the help text; what may be combined is set by the excludes calls.
void addDesignStandardOptions(CLI::App &app, TypedRequest &r) {
  const std::string group = "Design standard (derives alpha-eps, L and Gamma)";
  app.add_option("--turbine-class", r.turbineClass, "Turbine class I, II or III (ETM needs it)")
      ->type_name("CLASS")
      ->group(group);
  // Kept so that --iref can exclude it: both set the reference intensity, one by letter and one by
  // number.
  auto *category = app.add_option("--turbulence-category", r.category,
                                  "Turbulence category A+, A, B or C (Iref 0.18, 0.16, 0.14, 0.12)")
                       ->type_name("CATEGORY")
                       ->group(group);
  app.add_option("--iref", r.iref, "Reference turbulence intensity, in place of the category")
      ->type_name(kNumberValue)
      ->excludes(category)
      ->group(group);
  app.add_option("--turbulence-model", r.model, "Turbulence model NTM, ETM or EWM")
      ->type_name("MODEL")
      ->group(group);
  app.add_option("--hub-speed", r.hubSpeed,
                 "Mean speed at the hub, m/s (also without a model: the InflowWind files)")
      ->type_name(kNumberValue)
      ->group(group);
  app.add_option("--hub-height", r.hubHeight,
                 "Hub height, m (also without a model: the InflowWind files)")
      ->type_name(kNumberValue)
      ->group(group);
  const std::string output = "Formats, mean profile and scaling";
  app.add_option("--format", r.formats,
                 "Formats to write, comma-separated: raw (the u, v, w and info files), bts "
                 "and wnd (need the hub), netcdf")
      ->capture_default_str()
      ->type_name("LIST")
      ->group(output);
  app.add_flag("--compress", r.compress, "Deflate the netCDF variables")->group(output);
  app.add_option("--shear-exponent", r.shearExponent,
                 "Power-law exponent of the mean profile (default 0.2, 0.11 for EWM)")
      ->type_name(kNumberValue)
      ->group(output);
  // expected(0, 1) makes the value optional. Given alone, the option leaves the text empty, which
  // parseCommandLine later turns into "box". The pointer is kept for --target-sigma, which
  // excludes this option: one factor for all components and a sigma for each cannot both hold.
  auto *toSigma =
      app.add_option("--scale-to-sigma", r.scaleToSigma,
                     "Not scaled unless given. Scale the box so that sigma of u is sigma1 (one "
                     "factor for u, v, w): sigma over the whole box (box; also the option "
                     "alone) or at the hub point as InflowWind reads it (hub)")
          ->expected(0, 1)
          ->type_name("[box|hub]")
          ->check(CLI::Validator(
              [](const std::string &text) {
                // A CLI11 validator accepts by returning an empty string; any other text is the
                // error message.
                return text == "box" || text == "hub"
                           ? std::string()
                           : "must be box (sigma of u over the whole box) or hub (sigma of u at "
                             "the hub point), got \"" +
                                 text + "\"";
              },
              ""))
          ->group(output);
  const std::string sizing = "Grid sized for the turbine";
  app.add_option("--rotor-diameter", r.rotorDiameter,
                 "Rotor diameter, m: dy = dz span it and 10 % more node to node (unless given)")
      ->type_name(kNumberValue)
      ->group(sizing);
  app.add_option("--duration", r.duration,
                 "Length of the box in s at the hub speed: dx = hub speed * duration / nx "
                 "(unless given)")
      ->type_name(kNumberValue)
      ->group(sizing);
  app.add_option("--target-sigma", r.targetSigma, "Scale each component to its own sigma, m/s")
      ->type_name("SU,SV,SW")
      ->excludes(toSigma)
      ->group(output);
  app.add_option("--constraints", r.constraints,
                 "Time-series file (TurbSim's user time-series format) whose series the box "
                 "holds at their points, their means removed; needs the hub, no scaling")
      ->type_name(kFileValue)
      ->group("Constrained box");
}

// A typed text, or nothing for an empty one.
std::optional<NumberInput> typed(const std::string &text) {
  // Keeps "not given" apart from a typed value, so the driver can apply its own default or derive
  // the number. The text itself is not examined here.
  if (text.empty())
    return std::nullopt;
  return NumberInput(text);
}

// "SU,SV,SW": three numbers, each converted by the driver.
std::vector<NumberInput> targetSigmas(const std::string &text) {
  const std::vector<std::string> pieces = commaSeparated(text);
  // The count is checked here because the sigmas belong to u, v and w by position: "1.2,0.9" has
  // two pieces and is refused.
  if (pieces.size() != 3)
    throw InputError(
        RunField::TargetSigma,
        "give three target sigmas SU,SV,SW in m/s, e.g. 1.2,0.9,0.6 (got \"" + text + "\")", text);
  return std::vector<NumberInput>(pieces.begin(), pieces.end());
}

} // namespace

// Joins the arguments with blanks into one line that a POSIX shell would split into the same words
// again. Arguments made of plain characters stay as they are and others go in single quotes: box
// and "my file.txt" give box 'my file.txt'.
std::string commandText(int argc, const char *const *argv) {
  std::string text;
  for (int a = 0; a < argc; ++a) {
    const std::string argument = argv[a];
    // An empty argument does not count as plain; it has to appear as '' or it would vanish from
    // the line.
    const bool plain =
        !argument.empty() &&
        argument.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "0123456789-_./=,:+@%") == std::string::npos;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the argument closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'. The final closing quote is
    // added below.
    for (const char ch : argument)
      quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    text += (a > 0 ? " " : "") + (plain ? argument : quoted + "'");
  }
  return text;
}

// The limit is asked for once, so the help text, the check and the shown range agree. The check
// runs during the parse, after this function has returned, and so captures the limit by value;
// threads is held by reference and has to outlive the parse.
void addThreadsOption(CLI::App &app, int &threads, const std::string &group) {
  const int maxThreads = brisolt_max_threads();
  app.add_option("--threads", threads,
                 "Threads for the synthesis and the netCDF deflate, 0 to " +
                     std::to_string(maxThreads) +
                     " (4 per processor; default: BRISOLT_THREADS or all cores)")
      ->check(CLI::Validator(
          [maxThreads](const std::string &text) {
            const std::string allowed = "must be a whole number from 0 to " +
                                        std::to_string(maxThreads) +
                                        " (4 per processor; 0 for the default)";
            // stol throws for text with no number in front and for one too large for a long; both
            // end at the message below. It also stops quietly at the first other character, hence
            // the comparison with end: "4x" reads as 4 with end 1 but size 2, and is refused.
            try {
              std::size_t end = 0;
              const long count = std::stol(text, &end);
              if (end == text.size() && count >= 0 && count <= maxThreads)
                return std::string();
            } catch (const std::exception &) {
            }
            return allowed + ", got " + text;
          },
          "0.." + std::to_string(maxThreads)))
      ->group(group);
}

// Options are bound to c and its members, so their values are there only after parseOrExit. The
// steps after it ask the app which options were used, which cannot be told from the values.
CommandLine parseCommandLine(int argc, const char *const *argv, const char *toolName) {
  CommandLine c;
  RunFieldTexts &f = c.fields;
  CLI::App app{"Generates turbulence boxes: the velocity fluctuations u, v, w of sheared "
               "turbulence on a regular grid, reproducible bit for bit from the seed.\n"
               "Numbers use \".\" as decimal separator; counts accept the prefixes $, 0x, x "
               "(hex), % (binary) and & (octal).",
               toolName};
  app.get_formatter()->column_width(34);
  const std::string tool = toolName;
  if (tool == "galevox")
    app.footer("galevox cases FILE.toml makes the boxes of a load-case set; see galevox cases "
               "--help.\ngalevox constrain BOX --constraints FILE constrains a box already on "
               "disk; see galevox constrain --help.\ngalevox convert BOX --to FORMAT writes a "
               "box already on disk in another format; see galevox convert --help.\n" +
               std::string(kExitStatusHelp));
  else
    app.footer(tool + " cases FILE.toml makes the boxes of a load-case set; see " + tool +
               " cases --help.\n" + kExitStatusHelp);
  // A later option overrides an earlier one, so scripts can append overrides.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  // The options have to be added after the option_defaults line above, because CLI11 copies the
  // defaults into an option when it is added.
  const std::string files = "Files", run = "Run";
  addGridOptions(app, f, "Grid");
  addTensorOptions(app, f, "Spectral tensor", "High-frequency compensation");
  // This pointer and the one for --seeds are kept for the exclusions: a single seed rules out a
  // list, and a list rules out fixed component names, since one name cannot serve several boxes.
  auto *seed = app.add_option("--seed", f.seed, "Random seed")
                   ->capture_default_str()
                   ->type_name(kCountValue)
                   ->group(run);
  auto *seeds = app.add_option("--seeds", c.seeds,
                               "Batch of seeds, e.g. 1-100,205: one box per seed, files "
                               "box_sNNNN_* (not with --u, --v, --w)")
                    ->type_name("LIST")
                    ->excludes(seed)
                    ->group(run);
  for (auto *name : {app.add_option("--u", f.fileU, "u component file"),
                     app.add_option("--v", f.fileV, "v component file"),
                     app.add_option("--w", f.fileW,
                                    "w component file (the info file takes the u name with .txt)")})
    name->capture_default_str()->type_name(kFileValue)->excludes(seeds)->group(files);
  app.add_option("--out-dir", c.outDir, "Folder for the files, created if missing")
      ->type_name(kFolderValue)
      ->group(files);
  app.add_flag("--dry-run", c.dryRun, "Print grid, extents, memory and files; write nothing")
      ->group(run);
  addThreadsOption(app, c.threads, run);
  app.add_flag("--quiet,-q", c.quiet, "No progress on standard error")->group(run);
  app.add_flag("--version", c.showVersion, "Print the library version and build information")
      ->group(run);

  addDesignStandardOptions(app, c.request);

  parseOrExit(app, argc, argv);
  // The option alone scales over the whole box.
  if (app.count("--scale-to-sigma") > 0 && c.request.scaleToSigma.empty())
    c.request.scaleToSigma = "box";
  // The fields hold start values, so their texts cannot show whether a number was typed. The count
  // can, even when the typed number equals the default.
  const std::pair<const char *, RunField> tensorOptions[] = {
      {"--alpha-eps", RunField::AlphaEpsilon},
      {"--length-scale", RunField::L},
      {"--gamma", RunField::Gamma}};
  for (const auto &[option, field] : tensorOptions)
    if (app.count(option) > 0)
      c.givenTensor.push_back(field);
  // Listed in the order x, y, z, matching the index of spacingGiven: --dy alone gives false, true,
  // false.
  const char *spacingOptions[3] = {"--dx", "--dy", "--dz"};
  for (int axis = 0; axis < 3; ++axis)
    c.spacingGiven[axis] = app.count(spacingOptions[axis]) > 0;
  c.command = commandText(argc, argv);
  return c;
}

// Copies the parsed options into RunInputs and has planRun check them together. Conversions that
// throw InputError stand inside the second try, so that refuseInput can report the field
// concerned.
RunPlan planCommandLine(const CommandLine &c, const char *toolName, std::FILE *warnings) {
  RunInputs inputs;
  inputs.fields = c.fields;
  inputs.givenTensor = c.givenTensor;
  inputs.command = c.command;
  inputs.outDir = c.outDir;
  inputs.threads = c.threads;
  if (c.seeds) {
    // A bad list arrives as invalid_argument, which carries no field, so the option is named by
    // hand. Without --seeds the inputs keep their own default.
    try {
      inputs.seeds = parseSeedList(*c.seeds);
    } catch (const std::invalid_argument &e) {
      throw Exit(kUsage, std::string("--seeds: ") + e.what());
    }
  }
  const TypedRequest &r = c.request;
  RunPlan plan;
  try {
    // parseFormats replaces the whole value, so compress has to be set after it.
    inputs.formats = parseFormats(r.formats);
    inputs.formats.compress = r.compress;
    // The hub options serve the design standard when it is used, else the hub alone.
    DesignStandardInputs standard{r.turbineClass, r.category,        typed(r.iref),
                                  r.model,        typed(r.hubSpeed), typed(r.hubHeight)};
    // With a design standard, the hub speed and height travel inside it and inputs.hub leaves both
    // unset.
    if (standard.given()) {
      inputs.designStandard = deriveDesignStandard(standard);
    } else {
      inputs.hub.speed = standard.hubSpeed;
      inputs.hub.height = standard.hubHeight;
    }
    // Passed on in both cases, since DesignStandardInputs is given no shear exponent.
    inputs.hub.shearExponent = typed(r.shearExponent);
    // An empty text gives false for both flags, "box" sets toSigma1 alone, and "hub" sets both.
    inputs.scaling.toSigma1 = !r.scaleToSigma.empty();
    inputs.scaling.atHub = r.scaleToSigma == "hub";
    inputs.sizing.duration = typed(r.duration);
    inputs.sizing.rotorDiameter = typed(r.rotorDiameter);
    inputs.sizing.spacingGiven = c.spacingGiven;
    inputs.constraints.file = r.constraints;
    // Tested as an optional, so the text is split only when the option was given.
    if (r.targetSigma)
      inputs.scaling.targets = targetSigmas(*r.targetSigma);
    plan = planRun(inputs);
  } catch (const InputError &e) {
    refuseInput(e);
  }
  // Comes after the try because the warnings are part of the finished plan.
  if (warnings != nullptr)
    for (const std::string &warning : plan.warnings)
      std::fprintf(warnings, "%s: warning: %s\n", toolName, warning.c_str());
  return plan;
}

} // namespace galevox::cli
