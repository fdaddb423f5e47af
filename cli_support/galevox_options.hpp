// The options of galevox and galevox-mpi, and the plan they ask for.
#ifndef GALEVOX_CLI_SUPPORT_GALEVOX_OPTIONS_HPP
#define GALEVOX_CLI_SUPPORT_GALEVOX_OPTIONS_HPP

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli_support/tool_exit.hpp"
#include "driver/plan/run_fields.hpp"
#include "driver/plan/run_plan.hpp"

namespace galevox::cli {

// The design standard, hub, profile and scaling as typed; empty: not given.
struct TypedRequest {
  std::string turbineClass, category, iref, model;
  std::string hubSpeed, hubHeight; // the design standard's inputs, or the hub alone
  std::string shearExponent;
  std::string scaleToSigma; // "box" or "hub" (the sigma of u scaled to sigma1); empty: not given
  std::optional<std::string> targetSigma; // "SU,SV,SW"
  std::string formats = "raw";
  bool compress = false;
  std::string duration, rotorDiameter; // size the grid for the turbine
  std::string constraints;             // time-series file the box holds; empty: none
};

struct CommandLine {
  RunFieldTexts fields;               // the window's fields, start values as defaults
  std::vector<RunField> givenTensor;  // tensor options the user typed
  std::array<bool, 3> spacingGiven{}; // --dx, --dy, --dz typed
  TypedRequest request;
  std::string command; // as a shell would take it back
  std::string outDir;  // empty: the current folder
  std::optional<std::string> seeds;
  bool dryRun = false;
  bool quiet = false;
  bool showVersion = false;
  int threads = 0; // 0: BRISOLT_THREADS or all cores
};

// The command as a shell would take it back: arguments in single quotes
// where they hold anything but plain characters.
std::string commandText(int argc, const char *const *argv);

// --threads into `threads`: 0 (the default) to the library's most.
void addThreadsOption(CLI::App &app, int &threads, const std::string &group);

// Parses argv; throws Exit for --help (status 0) and usage errors (status 2).
// `toolName` is the name the help shows.
CommandLine parseCommandLine(int argc, const char *const *argv, const char *toolName = "galevox");

// The plan of the command line; throws Exit(kUsage) naming the option.
// Warnings go to `warnings` as "<tool>: warning: ..." unless it is null.
RunPlan planCommandLine(const CommandLine &commandLine, const char *toolName, std::FILE *warnings);

} // namespace galevox::cli

#endif
