// The grid and tensor options that galevox and galevox-validate share, and
// the naming of options in messages.
#ifndef GALEVOX_CLI_SUPPORT_RUN_OPTIONS_HPP
#define GALEVOX_CLI_SUPPORT_RUN_OPTIONS_HPP

#include <CLI/CLI.hpp>

#include <string>

#include "driver/base/run_errors.hpp"
#include "driver/run/run_fields.hpp"

namespace galevox::cli {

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
