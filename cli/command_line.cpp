/*
 * Declares the options of the main command with CLI11 and parses argv into a CommandLine. Options
 * are bound by reference to the fields of the result, so parsing fills it directly and has to come
 * after the last declaration. Grid and tensor options are added by shared helpers, while the
 * thread count gets its own range check here.
 */
#include "command_line.hpp"

#include <CLI/CLI.hpp>
#include <brisolt/brisolt.h>

#include <string>

#include "run_options.hpp"

namespace galevox::cli {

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
  // CLI11 copies the defaults into an option when it is added, so the take-last policy has to be
  // set before this first group.
  addGridOptions(app, f, "Grid");
  addTensorOptions(app, f, "Spectral tensor", "High-frequency compensation on (default) or off");
  auto *seed = app.add_option("--seed", f.seed, "Random seed")->capture_default_str()->group(run);
  // CLI11 applies an exclusion only to options that were given, so the captured default of --seed
  // does not clash with --seeds.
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
  // Asked once and captured by value, so the help text, the check and its message state the same
  // limit.
  const int maxThreads = brisolt_max_threads();
  app.add_option("--threads", c.threads,
                 "Threads for the synthesis, 0 to " + std::to_string(maxThreads) +
                     " (4 per processor; default: BRISOLT_THREADS or all cores)")
      ->check(CLI::Validator(
          [maxThreads](const std::string &text) {
            const std::string allowed = "must be a whole number from 0 to " +
                                        std::to_string(maxThreads) +
                                        " (4 per processor; 0 for the default)";
            // stol stops at the first character it cannot use, so end must reach the end of the
            // text: "4x" gives end 1 of 2 and is refused. Text without a number, or one beyond the
            // range of long, makes it throw; the empty handler then falls through to the message.
            // CLI11 reads an empty string as accepted.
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

  parseOrExit(app, argc, argv);
  return c;
}

} // namespace galevox::cli
