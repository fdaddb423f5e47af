#include "command_line.hpp"

#include <CLI/CLI.hpp>

namespace galevox::cli {

std::string optionName(RunField field) {
  switch (field) {
  case RunField::PointsX: return "--nx";
  case RunField::PointsY: return "--ny";
  case RunField::PointsZ: return "--nz";
  case RunField::SpacingX: return "--dx";
  case RunField::SpacingY: return "--dy";
  case RunField::SpacingZ: return "--dz";
  case RunField::AlphaEpsilon: return "--alpha-eps";
  case RunField::L: return "--length-scale";
  case RunField::Gamma: return "--gamma";
  case RunField::Seed: return "--seed";
  case RunField::FileU: return "--u";
  case RunField::FileV: return "--v";
  case RunField::FileW: return "--w";
  case RunField::None: break;
  }
  return "";
}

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

  const std::string grid = "Grid", model = "Spectral tensor", files = "Files", run = "Run";
  app.add_option("--nx", f.pointsX, "Points along x (power of two)")->capture_default_str()->group(grid);
  app.add_option("--ny", f.pointsY, "Points along y (power of two)")->capture_default_str()->group(grid);
  app.add_option("--nz", f.pointsZ, "Points along z (power of two)")->capture_default_str()->group(grid);
  app.add_option("--dx", f.spacingX, "Grid spacing along x")->capture_default_str()->group(grid);
  app.add_option("--dy", f.spacingY, "Grid spacing along y")->capture_default_str()->group(grid);
  app.add_option("--dz", f.spacingZ, "Grid spacing along z")->capture_default_str()->group(grid);
  app.add_option("--alpha-eps", f.alphaEpsilon, "Spectral level alpha*epsilon^(2/3)")
      ->capture_default_str()->group(model);
  app.add_option("--length-scale", f.L, "Length scale L of the tensor")->capture_default_str()->group(model);
  app.add_option("--gamma", f.gamma, "Shear-distortion parameter Gamma")->capture_default_str()->group(model);
  app.add_flag("--hf,!--no-hf", f.highFrequencyCompensation,
               "High-frequency compensation on (default) or off")->group(model);
  auto *seed = app.add_option("--seed", f.seed, "Random seed")->capture_default_str()->group(run);
  app.add_option("--seeds", c.seeds,
                 "Batch of seeds, e.g. 1-100,205: one box per seed, files box_sNNNN_*")
      ->excludes(seed)->group(run);
  app.add_option("--u", f.fileU, "u component file")->capture_default_str()->group(files);
  app.add_option("--v", f.fileV, "v component file")->capture_default_str()->group(files);
  app.add_option("--w", f.fileW, "w component file (the info file takes the u name with .txt)")
      ->capture_default_str()->group(files);
  app.add_option("--out-dir", c.outDir, "Folder for the files, created if missing")->group(files);
  app.add_flag("--dry-run", c.dryRun, "Print grid, extents, memory and files; write nothing")->group(run);
  app.add_option("--threads", c.threads,
                 "Threads for the synthesis (default: BRISOLT_THREADS or all cores)")
      ->check(CLI::NonNegativeNumber)->group(run);
  app.add_flag("--quiet,-q", c.quiet, "No progress on standard error")->group(run);
  app.add_flag("--version", c.showVersion, "Print the library version and build information")->group(run);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &) {
    throw Exit(kSuccess, app.help());
  } catch (const CLI::ParseError &e) {
    throw Exit(kUsage, std::string(e.what()) + "; see galevox --help");
  }
  return c;
}

} // namespace galevox::cli
