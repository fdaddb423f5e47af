// galevox-validate: box statistics against the spectral tensor model.
//   exit 0 success; 1 a file cannot be opened, read or written (a missing box
//   file too); 2 usage or input error, a box whose files are wrong (not a box,
//   a size or checksum that does not match, files that disagree) included,
//   as in galevox convert.
#include <cstdio>
#include <iostream>

#include "cli_support/seed_list.hpp"
#include "cli_support/tool_exit.hpp"
#include "driver/plan/run_plan.hpp"
#include "validate/csv_output.hpp"
#include "validate/summary_text.hpp"
#include "validate/validate_options.hpp"
#include "validate/validation.hpp"

using namespace galevox;
using namespace galevox::validate;

namespace {

// The boxes of --run: planned as galevox plans them, synthesised in memory.
ValidationResult synthesised(const ValidateOptions &o, std::ostream *log) {
  RunInputs inputs;
  inputs.fields = o.fields;
  inputs.formats.raw = false;
  inputs.metadata = false;
  try {
    inputs.seeds = cli::parseSeedList(o.seeds);
  } catch (const std::invalid_argument &e) {
    throw cli::Exit(cli::kUsage, std::string("--seeds: ") + e.what());
  }
  if (seedsRepeatABox(*inputs.seeds))
    throw cli::Exit(cli::kUsage, "--seeds: seeds 0 and 1 give the same box, which would bias "
                                 "the statistics; leave one of them out");
  const RunPlan plan = planRun(inputs);
  return validateSynthesised(plan.boxes.front(), *inputs.seeds, o.fields.highFrequencyCompensation,
                             log);
}

int run(int argc, char **argv) {
  const ValidateOptions o = parseValidateOptions(argc, argv);
  std::ostream *log = o.quiet ? nullptr : &std::cerr;
  try {
    const ValidationResult result =
        o.run ? synthesised(o, log)
              : validateInfoFiles(o.infoFiles, o.fields.highFrequencyCompensation, log);
    writeCsvFiles(o.outDir, result);
    std::fputs(summaryText(result).c_str(), stdout);
    std::printf("CSV files in %s\n", o.outDir.c_str());
  } catch (const BoxSetError &e) { // boxes that cannot be validated together
    throw cli::Exit(cli::kUsage, e.what());
  }
  return cli::kSuccess;
}

} // namespace

int main(int argc, char **argv) {
  return cli::runTool("galevox-validate", [&] { return run(argc, argv); });
}
