// galevox-validate: box statistics against the spectral tensor model.
//   exit 0 success, 1 a box or output file cannot be read or written,
//   2 usage or input error.
#include <cstdio>
#include <exception>
#include <iostream>

#include "command_line.hpp"
#include "csv_output.hpp"
#include "run_checks.hpp"
#include "run_errors.hpp"
#include "seed_list.hpp"
#include "summary_text.hpp"
#include "validate_options.hpp"
#include "validation.hpp"

using namespace galevox;
using namespace galevox::validate;

namespace {

ValidationResult synthesised(const ValidateOptions &o, std::ostream *log) {
  RunParameters base;
  std::vector<std::int32_t> seeds;
  try {
    base = convertRunFields(o.fields);
    checkRunParameters(base);
  } catch (const InputError &e) {
    throw cli::Exit(cli::kUsage, cli::optionName(e.field()) + ": " + e.what());
  }
  try {
    seeds = cli::parseSeedList(o.seeds);
  } catch (const std::invalid_argument &e) {
    throw cli::Exit(cli::kUsage, std::string("--seeds: ") + e.what());
  }
  return validateSynthesised(base, seeds, o.fields.highFrequencyCompensation, log);
}

int run(int argc, char **argv) {
  const ValidateOptions o = parseValidateOptions(argc, argv);
  std::ostream *log = o.quiet ? nullptr : &std::cerr;
  const ValidationResult result =
      o.run ? synthesised(o, log)
            : validateInfoFiles(o.infoFiles, o.fields.highFrequencyCompensation, log);
  writeCsvFiles(o.outDir, result);
  std::fputs(summaryText(result).c_str(), stdout);
  std::printf("CSV files in %s\n", o.outDir.c_str());
  return cli::kSuccess;
}

} // namespace

int main(int argc, char **argv) {
  try {
    return run(argc, argv);
  } catch (const cli::Exit &e) {
    std::FILE *out = e.status() == cli::kSuccess ? stdout : stderr;
    std::fprintf(out, e.status() == cli::kSuccess ? "%s" : "galevox-validate: %s\n", e.what());
    return e.status();
  } catch (const BoxSetError &e) {
    std::fprintf(stderr, "galevox-validate: %s\n", e.what());
    return cli::kUsage;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "galevox-validate: %s\n", e.what());
    return cli::kFailure;
  }
}
