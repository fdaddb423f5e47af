#include "run_options.hpp"

#include "tool_exit.hpp"

namespace galevox::cli {

void addGridOptions(CLI::App &app, RunFieldTexts &f, const std::string &group) {
  app.add_option("--nx", f.pointsX, "Points along x (power of two)")
      ->capture_default_str()
      ->group(group);
  app.add_option("--ny", f.pointsY, "Points along y (power of two)")
      ->capture_default_str()
      ->group(group);
  app.add_option("--nz", f.pointsZ, "Points along z (power of two)")
      ->capture_default_str()
      ->group(group);
  app.add_option("--dx", f.spacingX, "Grid spacing along x")->capture_default_str()->group(group);
  app.add_option("--dy", f.spacingY, "Grid spacing along y")->capture_default_str()->group(group);
  app.add_option("--dz", f.spacingZ, "Grid spacing along z")->capture_default_str()->group(group);
}

void addTensorOptions(CLI::App &app, RunFieldTexts &f, const std::string &group,
                      const std::string &compensationHelp) {
  app.add_option("--alpha-eps", f.alphaEpsilon, "Spectral level alpha*epsilon^(2/3)")
      ->capture_default_str()
      ->group(group);
  app.add_option("--length-scale", f.L, "Length scale L of the tensor")
      ->capture_default_str()
      ->group(group);
  app.add_option("--gamma", f.gamma, "Shear-distortion parameter Gamma")
      ->capture_default_str()
      ->group(group);
  app.add_flag("--hf,!--no-hf", f.highFrequencyCompensation, compensationHelp)->group(group);
}

std::string optionName(RunField field) {
  switch (field) {
  case RunField::PointsX:
    return "--nx";
  case RunField::PointsY:
    return "--ny";
  case RunField::PointsZ:
    return "--nz";
  case RunField::SpacingX:
    return "--dx";
  case RunField::SpacingY:
    return "--dy";
  case RunField::SpacingZ:
    return "--dz";
  case RunField::AlphaEpsilon:
    return "--alpha-eps";
  case RunField::L:
    return "--length-scale";
  case RunField::Gamma:
    return "--gamma";
  case RunField::Seed:
    return "--seed";
  case RunField::FileU:
    return "--u";
  case RunField::FileV:
    return "--v";
  case RunField::FileW:
    return "--w";
  case RunField::TurbineClass:
    return "--turbine-class";
  case RunField::Category:
    return "--turbulence-category";
  case RunField::Iref:
    return "--iref";
  case RunField::Model:
    return "--turbulence-model";
  case RunField::HubSpeed:
    return "--hub-speed";
  case RunField::HubHeight:
    return "--hub-height";
  case RunField::ShearExponent:
    return "--shear-exponent";
  case RunField::Seeds:
    return "--seeds";
  case RunField::ScaleToSigma:
    return "--scale-to-sigma";
  case RunField::TargetSigma:
    return "--target-sigma";
  case RunField::Format:
    return "--format";
  case RunField::None:
    break;
  }
  return "";
}

namespace {

bool endsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The window's grammars for typed numbers, said in the message that refuses one.
std::string allowedForm(const std::string &message) {
  if (endsWith(message, "is an invalid integer"))
    return " (a whole number from -2147483648 to 2147483647: digits with an optional sign and "
           "base prefix $ or 0x (hex), % (binary) or & (octal), and nothing after the digits)";
  if (endsWith(message, "is an invalid float"))
    return " (a decimal number with \".\" as separator, such as 2, 0.5 or 1e-3)";
  return "";
}

} // namespace

void refuseInput(const InputError &e, FieldNames names) {
  const std::string option = names(e.field());
  const std::string message = e.message(names) + allowedForm(e.what());
  throw Exit(kUsage, option.empty() ? message : option + ": " + message);
}

void parseOrExit(CLI::App &app, int argc, const char *const *argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp &) {
    throw Exit(kSuccess, app.help());
  } catch (const CLI::ParseError &e) {
    throw Exit(kUsage, std::string(e.what()) + "; see " + app.get_name() + " --help");
  }
}

} // namespace galevox::cli
