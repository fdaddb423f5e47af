#include "galevox_options.hpp"

#include <CLI/CLI.hpp>
#include <brisolt/brisolt.h>

#include <string>
#include <utility>

#include "run_options.hpp"

namespace galevox::cli {

namespace {

// The command as a shell would take it back: arguments in single quotes
// where they hold anything but plain characters.
std::string commandText(int argc, const char *const *argv) {
  std::string text;
  for (int a = 0; a < argc; ++a) {
    const std::string argument = argv[a];
    const bool plain =
        !argument.empty() &&
        argument.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "0123456789-_./=,:+@%") == std::string::npos;
    std::string quoted = "'";
    for (const char ch : argument)
      quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    text += (a > 0 ? " " : "") + (plain ? argument : quoted + "'");
  }
  return text;
}

void addDesignStandardOptions(CLI::App &app, RunRequestTexts &r) {
  const std::string group = "Design standard (derives alpha-eps, L and Gamma)";
  DesignStandardTexts &d = r.designStandard;
  app.add_option("--turbine-class", d.turbineClass, "Turbine class I, II or III (ETM needs it)")
      ->group(group);
  auto *category = app.add_option("--turbulence-category", d.category,
                                  "Turbulence category A+, A, B or C (Iref 0.18, 0.16, 0.14, 0.12)")
                       ->group(group);
  app.add_option("--iref", d.iref, "Reference turbulence intensity, in place of the category")
      ->excludes(category)
      ->group(group);
  app.add_option("--turbulence-model", d.model, "Turbulence model NTM, ETM or EWM")->group(group);
  app.add_option("--hub-speed", d.hubSpeed,
                 "Mean speed at the hub, m/s (also without a model: the InflowWind file)")
      ->group(group);
  app.add_option("--hub-height", d.hubHeight,
                 "Hub height, m (also without a model: the InflowWind file)")
      ->group(group);
  const std::string output = "Formats, mean profile and scaling";
  app.add_option("--format", r.formats,
                 "Formats to write, comma-separated: raw (the u, v, w and info files), bts "
                 "(needs the hub), netcdf")
      ->capture_default_str()
      ->group(output);
  app.add_flag("--compress", r.compress, "Deflate the netCDF variables")->group(output);
  app.add_option("--shear-exponent", r.shearExponent,
                 "Power-law exponent of the mean profile (default 0.2, 0.11 for EWM)")
      ->group(output);
  auto *toSigma =
      app.add_flag("--scale-to-sigma", r.scaleToSigma,
                   "Scale the box so that sigma of u is sigma1 (one factor for u, v, w)")
          ->group(output);
  app.add_option("--target-sigma", r.targetSigma,
                 "Scale each component to its own sigma: SU,SV,SW in m/s")
      ->excludes(toSigma)
      ->group(output);
}

} // namespace

CommandLine parseCommandLine(int argc, const char *const *argv) {
  CommandLine c;
  RunFieldTexts &f = c.fields;
  CLI::App app{"Generates turbulence boxes: the velocity fluctuations u, v, w of sheared "
               "turbulence on a regular grid, reproducible bit for bit from the seed.\n"
               "Numbers use \".\" as decimal separator; counts accept the prefixes $, 0x, x "
               "(hex), % (binary) and & (octal).",
               "galevox"};
  app.get_formatter()->column_width(34);
  // A later option overrides an earlier one, so scripts can append overrides.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  const std::string files = "Files", run = "Run";
  addGridOptions(app, f, "Grid");
  addTensorOptions(app, f, "Spectral tensor", "High-frequency compensation on (default) or off");
  auto *seed = app.add_option("--seed", f.seed, "Random seed")->capture_default_str()->group(run);
  auto *seeds = app.add_option("--seeds", c.seeds,
                               "Batch of seeds, e.g. 1-100,205: one box per seed, files "
                               "box_sNNNN_* (not with --u, --v, --w)")
                    ->excludes(seed)
                    ->group(run);
  for (auto *name : {app.add_option("--u", f.fileU, "u component file"),
                     app.add_option("--v", f.fileV, "v component file"),
                     app.add_option("--w", f.fileW,
                                    "w component file (the info file takes the u name with .txt)")})
    name->capture_default_str()->excludes(seeds)->group(files);
  app.add_option("--out-dir", c.outDir, "Folder for the files, created if missing")->group(files);
  app.add_flag("--dry-run", c.dryRun, "Print grid, extents, memory and files; write nothing")
      ->group(run);
  const int maxThreads = brisolt_max_threads();
  app.add_option("--threads", c.threads,
                 "Threads for the synthesis, 0 to " + std::to_string(maxThreads) +
                     " (4 per processor; default: BRISOLT_THREADS or all cores)")
      ->check(CLI::Validator(
          [maxThreads](const std::string &text) {
            const std::string allowed = "must be a whole number from 0 to " +
                                        std::to_string(maxThreads) +
                                        " (4 per processor; 0 for the default)";
            try {
              std::size_t end = 0;
              const long threads = std::stol(text, &end);
              if (end == text.size() && threads >= 0 && threads <= maxThreads)
                return std::string();
            } catch (const std::exception &) {
            }
            return allowed + ", got " + text;
          },
          "0.." + std::to_string(maxThreads)))
      ->group(run);
  app.add_flag("--quiet,-q", c.quiet, "No progress on standard error")->group(run);
  app.add_flag("--version", c.showVersion, "Print the library version and build information")
      ->group(run);

  addDesignStandardOptions(app, c.request);

  parseOrExit(app, argc, argv);
  const std::pair<const char *, RunField> tensorOptions[] = {
      {"--alpha-eps", RunField::AlphaEpsilon},
      {"--length-scale", RunField::L},
      {"--gamma", RunField::Gamma}};
  for (const auto &[option, field] : tensorOptions)
    if (app.count(option) > 0)
      c.request.typedTensorFields.push_back(field);
  c.request.command = commandText(argc, argv);
  return c;
}

} // namespace galevox::cli
