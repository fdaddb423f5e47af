/*
 * Turns the words after "cases" into a checked plan in two steps. The first binds the options to a
 * CasesCommand and records the command as text; the second reads the load-case file, plans the set
 * from it and turns refused input into a usage exit. Warnings are printed once the plan has been
 * accepted.
 */
#include "cli_support/cases_options.hpp"

#include <CLI/CLI.hpp>

#include "cli_support/galevox_options.hpp"
#include "cli_support/run_options.hpp"
#include "cli_support/tool_exit.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/inputs/case_file.hpp"

namespace galevox::cli {

CasesCommand parseCasesCommand(int argc, const char *const *argv, const char *toolName) {
  CasesCommand o;
  CLI::App app{"Makes the boxes of a load-case set described in a TOML file: per set and hub "
               "speed the design standard's tensor, a grid covering the rotor that lasts the "
               "duration, distinct seeds; and an index of the set, <out-dir>/<file stem>.csv. "
               "docs/case-files.md lists the keys.",
               std::string(toolName) + " cases"};
  app.get_formatter()->column_width(30);
  app.add_option("file", o.file, "The load-case file (TOML)")->type_name(kFileValue)->required();
  app.add_option("--out-dir", o.outDir, "Folder for the boxes and the index, created if missing")
      ->type_name(kFolderValue);
  app.add_flag("--dry-run", o.dryRun, "Print every case, the files and the totals; write nothing");
  // The pointer is kept so that --overwrite can exclude this flag: keeping the listed boxes and
  // making the set anew contradict each other.
  auto *resume = app.add_flag(
      "--resume", o.set.resume,
      "Keep the boxes the index lists that are exactly the file's and whole; make the rest");
  app.add_flag("--overwrite", o.set.overwrite,
               "Make the set anew in a folder that holds its index or another set's")
      ->excludes(resume);
  addThreadsOption(app, o.threads, "Options");
  app.add_flag("--quiet,-q", o.quiet, "No progress on standard error");
  app.footer(kExitStatusHelp);
  parseOrExit(app, argc, argv);
  // argv[0] is the word "cases", so the tool's name goes first: "galevox" with the arguments cases
  // and set.toml gives "galevox cases set.toml".
  o.command = toolName;
  for (int a = 0; a < argc; ++a)
    o.command += std::string(" ") + argv[a];
  return o;
}

CaseSetPlan planCasesCommand(const CasesCommand &command, const char *toolName,
                             std::FILE *warnings) {
  CaseSetPlan plan;
  try {
    plan =
        planCaseSet(readCaseFile(command.file), command.outDir, command.command, command.threads);
    // A dry run writes nothing, so the state of the folder is no reason to refuse it.
    if (!command.dryRun)
      checkSetFolder(plan, command.set);
  } catch (const InputError &e) { // the file and key named in the message
    throw Exit(kUsage, e.message(optionName));
  }
  // A null stream silences the warnings, but they stay in the returned plan.
  if (warnings != nullptr)
    for (const std::string &warning : plan.warnings)
      std::fprintf(warnings, "%s: warning: %s\n", toolName, warning.c_str());
  return plan;
}

} // namespace galevox::cli
