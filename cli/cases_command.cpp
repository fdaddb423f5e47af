#include "cases_command.hpp"

#include <CLI/CLI.hpp>
#include <brisolt/brisolt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/case_file.hpp"
#include "driver/files/output_folder.hpp"
#include "driver/run/box_buffer.hpp"
#include "driver/run/case_set.hpp"
#include "driver/run/case_set_run.hpp"
#include "run_options.hpp"
#include "set_progress.hpp"
#include "tool_exit.hpp"

namespace galevox::cli {
namespace {

struct CasesOptions {
  std::string file;
  std::string outDir;
  bool dryRun = false;
  CaseSetOptions set;
  bool quiet = false;
  int threads = 0;
};

CasesOptions parseCasesOptions(int argc, const char *const *argv) {
  CasesOptions o;
  CLI::App app{"Makes the boxes of a load-case set described in a TOML file: per set and hub "
               "speed the design standard's tensor, a grid covering the rotor that lasts the "
               "duration, distinct seeds; and an index of the set, <out-dir>/<file stem>.csv. "
               "The README lists the keys.",
               "galevox cases"};
  app.get_formatter()->column_width(30);
  app.add_option("file", o.file, "The load-case file (TOML)")->required();
  app.add_option("--out-dir", o.outDir, "Folder for the boxes and the index, created if missing");
  app.add_flag("--dry-run", o.dryRun, "Print every case, the files and the totals; write nothing");
  auto *resume = app.add_flag("--resume", o.set.resume,
                              "Keep the boxes the index lists that are still whole; make the rest");
  app.add_flag("--overwrite", o.set.overwrite,
               "Make the set anew in a folder that holds its index or another set's")
      ->excludes(resume);
  app.add_option("--threads", o.threads, "Threads for the synthesis (default: all cores)")
      ->check(CLI::Range(0, brisolt_max_threads()));
  app.add_flag("--quiet,-q", o.quiet, "No progress on standard error");
  parseOrExit(app, argc, argv);
  return o;
}

std::string commandText(int argc, const char *const *argv) {
  std::string text = "galevox";
  for (int a = 0; a < argc; ++a)
    text += std::string(" ") + argv[a];
  return text;
}

CaseSetPlan planFromFile(const CasesOptions &o, const std::string &command) {
  try {
    const CaseFile file = readCaseFile(o.file);
    return planCaseSet(file, o.outDir, command);
  } catch (const BoxFileError &e) {
    throw Exit(kFailure, e.what());
  } catch (const BoxReadError &e) {
    throw Exit(kUsage, e.what());
  } catch (const InputError &e) {
    throw Exit(kUsage, e.what());
  }
}

// The box that needs the largest buffer: the set reuses its buffer for every box.
const RunParameters &largestBox(const CaseSetPlan &plan) {
  const auto largest = std::max_element(plan.cases.begin(), plan.cases.end(),
                                        [](const PlannedCase &a, const PlannedCase &b) {
                                          return a.plan.bufferFloats < b.plan.bufferFloats;
                                        });
  return largest->plan.boxes.front();
}

} // namespace

int runCases(int argc, const char *const *argv) {
  const CasesOptions o = parseCasesOptions(argc, argv);
  brisolt_set_threads(o.threads);
  const CaseSetPlan plan = planFromFile(o, commandText(argc, argv));
  for (const std::string &warning : plan.warnings)
    std::fprintf(stderr, "galevox: warning: %s\n", warning.c_str());
  if (o.dryRun) {
    std::fputs(describeCaseSet(plan).c_str(), stdout);
    return kSuccess;
  }
  try {
    checkSetFolder(plan, o.set);
  } catch (const InputError &e) {
    throw Exit(kUsage, e.what());
  }
  std::unique_ptr<OutputFolder> folder;
  BoxBuffer buffer;
  try {
    folder = std::make_unique<OutputFolder>(plan.outDir);
    buffer = allocateBoxBuffer(largestBox(plan));
  } catch (const FileError &e) {
    throw Exit(kFailure, "cannot create the folder " + e.describe());
  } catch (const MemoryError &e) {
    throw Exit(kFailure, e.what());
  }
  std::unique_ptr<SetProgress> progress;
  if (!o.quiet)
    progress = std::make_unique<SetProgress>(stderr, isatty(fileno(stderr)) == 1);
  std::string failure;
  try {
    failure = runCaseSet(plan, o.set, buffer.data.get(), [&](const CaseReport &report) {
      writeStandardOutput(report.line + "\n");
      if (progress)
        progress->boxDone(report.done, report.total, report.kept);
    });
  } catch (const FileError &e) {
    failure = "cannot write " + e.describe();
  } catch (const BoxReadError &e) {
    throw Exit(kUsage, e.what());
  }
  folder->keep();
  if (!failure.empty())
    throw Exit(kFailure, failure);
  return kSuccess;
}

} // namespace galevox::cli
