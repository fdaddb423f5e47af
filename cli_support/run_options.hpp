// The grid and tensor options that galevox and galevox-validate share, and
// the naming of options in messages.
#ifndef GALEVOX_CLI_SUPPORT_RUN_OPTIONS_HPP
#define GALEVOX_CLI_SUPPORT_RUN_OPTIONS_HPP

#include <CLI/CLI.hpp>

#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/plan/run_fields.hpp"

namespace galevox::cli {

// The value names the help shows, spelt alike in every tool.
inline constexpr const char *kCountValue = "INT";
inline constexpr const char *kNumberValue = "NUMBER";
inline constexpr const char *kFileValue = "FILE";
inline constexpr const char *kFolderValue = "DIR";

// The line that ends every tool's help: what its exit statuses mean.
inline constexpr const char *kExitStatusHelp =
    "Exit status: 0 done, 1 a file could not be read or written or memory ran short, 2 a "
    "refused option or input (nothing written).";

// --nx --ny --nz --dx --dy --dz into `fields`, with their defaults shown.
void addGridOptions(CLI::App &app, RunFieldTexts &fields, const std::string &group);

// --alpha-eps --length-scale --gamma and --hf/--no-hf into `fields`.
void addTensorOptions(CLI::App &app, RunFieldTexts &fields, const std::string &group,
                      const std::string &compensationHelp);

// The option that sets a field, for messages: "--nx", "--alpha-eps", ...
std::string optionName(RunField field);

// A refused input's message, after the option it names ("--nx: ..."), with
// every other input it mentions by its option.
std::string refusalText(const InputError &e, FieldNames names = optionName);

// A refused input as a usage error (status 2): refusalText.
[[noreturn]] void refuseInput(const InputError &e, FieldNames names = optionName);

// Parses argv into `app`; --help ends the tool with the help text (status 0),
// a parse error with a usage error that points at --help.
void parseOrExit(CLI::App &app, int argc, const char *const *argv);

} // namespace galevox::cli

#endif
