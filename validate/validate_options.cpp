/*
 * Declares the command line of galevox-validate and fills a ValidateOptions from it. The options
 * are bound to the fields of one object, whose initial values serve as the defaults. The fields
 * change only when the arguments are parsed, so every option has to be declared before that, and
 * the check across options comes after it.
 */
#include "validate/validate_options.hpp"

#include <CLI/CLI.hpp>

#include "cli_support/run_options.hpp"
#include "cli_support/tool_exit.hpp"

namespace galevox::validate {

ValidateOptions parseValidateOptions(int argc, const char *const *argv) {
  using namespace cli;
  ValidateOptions o;
  RunFieldTexts &f = o.fields;
  CLI::App app{"Compares turbulence boxes with the spectral tensor model: the variances of u, v, w "
               "and the u-w covariance, and their spectra along x averaged over all y, z lines, "
               "against the tensor summed on the box's own wave-number grid and integrated over "
               "the continuum of lateral wave numbers. Writes CSV files; "
               "scripts/plot_validation.py draws them.\n"
               "Give the info files of boxes that differ only in the seed (e.g. the files of "
               "galevox --seeds 1-4), or --run to synthesise the boxes in memory.",
               "galevox-validate"};
  app.get_formatter()->column_width(34);
  // Options take over these defaults when they are added, so this has to precede them. A repeated
  // option then counts with its last value: --seeds 1-2 --seeds 3-4 means 3-4.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  // Not checked here: the box reader tells a missing file (exit 1) from a
  // wrong one (exit 2), as galevox convert does.
  auto *files = app.add_option("info-files", o.infoFiles,
                               "Info or metadata files of the boxes (NAME_u.txt or NAME_u.json)")
                    ->type_name(kFileValue);
  auto *run = app.add_flag("--run", o.run, "Synthesise the boxes in memory with Brisolt");
  // Giving both sources is refused during parsing; giving neither is caught after it.
  run->excludes(files);
  // capture_default_str reads the bound field at this point, so the help shows the initial value
  // from ValidateOptions.
  app.add_option("--seeds", o.seeds, "Seeds of --run, e.g. 1-4")
      ->capture_default_str()
      ->type_name("LIST");
  app.add_option("--out-dir", o.outDir, "Folder for the CSV files, created if missing")
      ->capture_default_str()
      ->type_name(kFolderValue);
  app.add_flag("--quiet,-q", o.quiet, "No progress on standard error");
  const std::string grid = "Grid and tensor of --run (galevox's options and defaults)";
  addGridOptions(app, f, grid);
  addTensorOptions(app, f, grid,
                   "High-frequency compensation of --run and of boxes without a metadata file "
                   "(their info files do not record it):");

  app.footer("Exit status: 0 done, 1 a file could not be read or memory ran short, 2 a refused "
             "option or box.");
  parseOrExit(app, argc, argv);
  // The check must follow the parse, which fills both fields. Grid options and --seeds are
  // accepted beside info files too, but of those fields the file path takes only the compensation
  // switch.
  if (!o.run && o.infoFiles.empty())
    throw Exit(kUsage, "give the info files of the boxes, or --run; see galevox-validate --help");
  return o;
}

} // namespace galevox::validate
