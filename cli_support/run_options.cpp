/*
 * Registers the grid and tensor options on a CLI11 app and turns parse errors and refused inputs
 * into Exit. Options write into the caller's RunFieldTexts, and the grid values stay text here, so
 * a bad number shows up later as an InputError. That error carries a field, which the name table
 * maps back to the option the user typed, and a hint on the accepted number form is added where
 * one fits.
 */
#include "cli_support/run_options.hpp"

#include "cli_support/tool_exit.hpp"

namespace galevox::cli {
namespace {

// These spellings must match the names given to the app, since nothing ties the two together: an
// option renamed only there would still appear in messages under its old name.
constexpr FieldName kOptionNames[] = {
    {RunField::PointsX, "--nx"},
    {RunField::PointsY, "--ny"},
    {RunField::PointsZ, "--nz"},
    {RunField::SpacingX, "--dx"},
    {RunField::SpacingY, "--dy"},
    {RunField::SpacingZ, "--dz"},
    {RunField::AlphaEpsilon, "--alpha-eps"},
    {RunField::L, "--length-scale"},
    {RunField::Gamma, "--gamma"},
    {RunField::Seed, "--seed"},
    {RunField::Seeds, "--seeds"},
    {RunField::FileU, "--u"},
    {RunField::FileV, "--v"},
    {RunField::FileW, "--w"},
    {RunField::TurbineClass, "--turbine-class"},
    {RunField::Category, "--turbulence-category"},
    {RunField::Iref, "--iref"},
    {RunField::Model, "--turbulence-model"},
    {RunField::HubSpeed, "--hub-speed"},
    {RunField::HubHeight, "--hub-height"},
    {RunField::ShearExponent, "--shear-exponent"},
    {RunField::ScaleToSigma, "--scale-to-sigma"},
    {RunField::TargetSigma, "--target-sigma"},
    {RunField::Format, "--format"},
    {RunField::Compress, "--compress"},
    {RunField::OutDir, "--out-dir"},
    {RunField::Duration, "--duration"},
    {RunField::RotorDiameter, "--rotor-diameter"},
    {RunField::Resume, "--resume"},
    {RunField::Overwrite, "--overwrite"},
    {RunField::Constraints, "--constraints"},
};

} // namespace

// Option names are built from the axis letter, so the second axis gives --ny and --dy. The app
// keeps references to the strings in f, so f must outlive the parse. The help shows the values f
// holds at this call, so defaults have to be set beforehand.
void addGridOptions(CLI::App &app, RunFieldTexts &f, const std::string &group) {
  const char *axes[3] = {"x", "y", "z"};
  std::string *points[3] = {&f.pointsX, &f.pointsY, &f.pointsZ};
  std::string *spacings[3] = {&f.spacingX, &f.spacingY, &f.spacingZ};
  for (int a = 0; a < 3; ++a)
    app.add_option(std::string("--n") + axes[a], *points[a],
                   std::string("Points along ") + axes[a] + " (a power of two)")
        ->capture_default_str()
        ->type_name(kCountValue)
        ->group(group);
  for (int a = 0; a < 3; ++a)
    app.add_option(std::string("--d") + axes[a], *spacings[a],
                   std::string("Grid spacing along ") + axes[a] + ", m")
        ->capture_default_str()
        ->type_name(kNumberValue)
        ->group(group);
}

void addTensorOptions(CLI::App &app, RunFieldTexts &f, const std::string &group,
                      const std::string &compensationHelp) {
  app.add_option("--alpha-eps", f.alphaEpsilon, "Spectral level alpha*epsilon^(2/3), m^(4/3)/s^2")
      ->capture_default_str()
      ->type_name(kNumberValue)
      ->group(group);
  app.add_option("--length-scale", f.L, "Length scale L of the tensor, m")
      ->capture_default_str()
      ->type_name(kNumberValue)
      ->group(group);
  app.add_option("--gamma", f.gamma, "Shear-distortion parameter Gamma")
      ->capture_default_str()
      ->type_name(kNumberValue)
      ->group(group);
  // Two flags, each with its own line; the later one on the command line wins.
  bool &compensation = f.highFrequencyCompensation;
  // trigger_on_parse runs the callback as soon as the flag is read, which makes the order on the
  // command line count: "--hf --no-hf" leaves the value false. With neither flag, f keeps its
  // start value.
  app.add_flag_callback(
         "--hf", [&compensation] { compensation = true; }, compensationHelp + " on (the default)")
      ->trigger_on_parse()
      ->group(group);
  app.add_flag_callback(
         "--no-hf", [&compensation] { compensation = false; }, compensationHelp + " off")
      ->trigger_on_parse()
      ->group(group);
}

std::string optionName(RunField field) {
  return nameIn(kOptionNames, field);
}

namespace {

// The size test comes first because the subtraction would wrap round for a text shorter than the
// tail.
bool endsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The window's grammars for typed numbers, said in the message that refuses one.
std::string allowedForm(const std::string &message) {
  // The hint depends on the exact ending of the message, so a change to that wording silently
  // drops the hint.
  if (endsWith(message, "is an invalid integer"))
    return " (a whole number from -2147483648 to 2147483647: digits with an optional sign and "
           "base prefix $ or 0x (hex), % (binary) or & (octal), and nothing after the digits)";
  if (endsWith(message, "is an invalid float"))
    return " (a decimal number with \".\" as separator, such as 2, 0.5 or 1e-3)";
  return "";
}

} // namespace

std::string refusalText(const InputError &e, FieldNames names) {
  const std::string option = names(e.field());
  // The ending is tested on what(), while the text shown is the message built with the caller's
  // names. A field whose name comes back empty gives the message without a prefix.
  const std::string message = e.message(names) + allowedForm(e.what());
  return option.empty() ? message : option + ": " + message;
}

void refuseInput(const InputError &e, FieldNames names) {
  throw Exit(kUsage, refusalText(e, names));
}

void parseOrExit(CLI::App &app, int argc, const char *const *argv) {
  try {
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help would
    // end as a usage error with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &) {
    throw Exit(kSuccess, app.help());
  } catch (const CLI::ParseError &e) {
    throw Exit(kUsage, std::string(e.what()) + "; see " + app.get_name() + " --help");
  }
}

} // namespace galevox::cli
