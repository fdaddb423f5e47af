#include "cli/convert_command.hpp"

#include <CLI/CLI.hpp>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "cli_support/run_options.hpp"
#include "cli_support/tool_exit.hpp"
#include "driver/base/file_reading.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/files/box_file_checks.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/files/box_reader.hpp"
#include "driver/files/output_folder.hpp"
#include "driver/plan/run_inputs.hpp"

namespace galevox::cli {
namespace {

namespace fs = std::filesystem;

struct ConvertOptions {
  std::string box;
  std::string format;
  std::string outDir; // empty: the box's own folder
  std::string hubSpeed, hubHeight, shearExponent;
  bool compress = false;
};

ConvertOptions parseConvertOptions(int argc, const char *const *argv) {
  ConvertOptions o;
  CLI::App app{"Writes a box already on disk, given by its metadata file (NAME_u.json) or info "
               "file (NAME_u.txt), in another format: the same file a run with --format writes. "
               "Hub speed and height come from the metadata file unless given here.",
               "galevox convert"};
  app.get_formatter()->column_width(34);
  app.add_option("box", o.box, "Metadata or info file of the box")
      ->type_name(kFileValue)
      ->required();
  app.add_option("--to", o.format, "Format to write: bts, wnd or netcdf")
      ->type_name("FORMAT")
      ->required();
  app.add_option("--out-dir", o.outDir, "Folder for the file (default: the box's folder)")
      ->type_name(kFolderValue);
  app.add_option("--hub-speed", o.hubSpeed, "Mean speed at the hub, m/s")->type_name(kNumberValue);
  app.add_option("--hub-height", o.hubHeight, "Hub height, m")->type_name(kNumberValue);
  app.add_option("--shear-exponent", o.shearExponent, "Power-law exponent of the mean profile")
      ->type_name(kNumberValue);
  app.add_flag("--compress", o.compress, "Deflate the netCDF variables");
  app.footer(kExitStatusHelp);
  parseOrExit(app, argc, argv);
  return o;
}

// convert's own option for the format.
std::string convertOptionName(RunField field) {
  return field == RunField::Format ? "--to" : optionName(field);
}

// The description of the run, with the hub and profile given here in place of
// the recorded ones, checked as a run's hub is.
BoxDescription describe(const Box &box, const ConvertOptions &o) {
  BoxDescription d = box.metadata ? box.metadata->description : BoxDescription{};
  HubInputs hub;
  if (d.hub) {
    hub.speed = NumberInput(d.hub->speed);
    hub.height = NumberInput(d.hub->height);
    hub.shearExponent = NumberInput(d.hub->shearExponent);
  }
  const std::pair<const std::string *, std::optional<NumberInput> *> typed[] = {
      {&o.hubSpeed, &hub.speed},
      {&o.hubHeight, &hub.height},
      {&o.shearExponent, &hub.shearExponent}};
  for (const auto &[text, input] : typed)
    if (!text->empty())
      *input = NumberInput(*text);
  d.hub = resolveHub(hub, std::nullopt);
  return d;
}

bool sameFile(const fs::path &a, const fs::path &b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// The new file may not replace one of the box's own files (a u file named
// x.nc would be, for --to netcdf).
void refuseOverwritingTheBox(const Box &box, const std::vector<PlannedFile> &planned) {
  const std::pair<std::string, std::string> own[] = {{"u file", box.parameters.fileNames[0]},
                                                     {"v file", box.parameters.fileNames[1]},
                                                     {"w file", box.parameters.fileNames[2]},
                                                     {"info file", box.infoFile}};
  for (const PlannedFile &file : planned)
    for (const auto &[role, name] : own)
      if (file.role != "metadata" && sameFile(file.name, name))
        throw Exit(kUsage, file.name + " is the box's " + role +
                               "; convert would overwrite it. Give --out-dir another folder");
}

// The new files take the box's stem; in a folder where that stem is another
// box's (its metadata file is there), they would pass for that box's files,
// or replace the ones its metadata file lists, which would no longer match.
void refuseTheStemOfAnotherBox(const std::string &metadataName) {
  std::error_code error;
  if (fs::exists(metadataName, error) || error)
    throw Exit(kUsage, metadataName +
                           " is there: the folder holds another box of the same name, whose "
                           "files convert would replace or pass for; give --out-dir another "
                           "folder");
}

} // namespace

int runConvert(int argc, const char *const *argv) {
  const ConvertOptions o = parseConvertOptions(argc, argv);
  BoxRequest request;
  request.metadata = false;
  request.replacesBox = false;
  Box box;
  try {
    request.formats = parseFormats(o.format);
    const OutputFormats &f = request.formats;
    if (f.raw || int(f.bts) + int(f.wnd) + int(f.netcdf) != 1)
      throw InputError(RunField::Format,
                       {"convert writes one format: give ", RunField::Format, " bts, ",
                        RunField::Format, " wnd or ", RunField::Format, " netcdf"});
    request.formats.compress = o.compress;
    box = readBox(o.box);
    request.description = describe(box, o);
  } catch (const InputError &e) {
    refuseInput(e, convertOptionName);
  }

  // The new file takes the box's stem, in the output folder: by default the
  // box's own folder, the info file's.
  RunParameters p = box.parameters;
  const fs::path folder =
      o.outDir.empty() ? fs::path(box.infoFile).parent_path() : fs::path(o.outDir);
  // Only the u name moves there: v and w are not written, and keep the box's
  // names, which may share the u file's name in other folders.
  p.fileNames[0] = (folder / fs::path(p.fileNames[0]).filename()).string();
  // Into the box's own folder, the box's metadata file lists the new file
  // too: it is rewritten with it, published after it like every metadata file.
  const std::string metadataName = stemOf(p.fileNames[0]) + ".json";
  const bool updateMetadata = box.metadata && sameFile(metadataName, box.metadata->path);
  request.metadata = updateMetadata;
  try {
    checkOutputFolderName(o.outDir);
    checkBoxFiles(p, request);
  } catch (const InputError &e) {
    refuseInput(e, convertOptionName);
  }
  refuseOverwritingTheBox(box, plannedFiles(p, request));
  if (!updateMetadata)
    refuseTheStemOfAnotherBox(metadataName);

  std::optional<OutputFolder> outputFolder;
  try {
    outputFolder.emplace(o.outDir);
    BoxFileSet files(p, request, box.metadata);
    // Now that no run can write it, the metadata file must still be the one read.
    if (updateMetadata && readSmallFile(box.metadata->path, "the metadata file",
                                        box.metadata->text.size() + 1) != box.metadata->text)
      throw Exit(kFailure,
                 box.metadata->path + " changed while the box was converted; nothing was written");
    const std::array<const float *, 3> components = {
        box.components[0].data(), box.components[1].data(), box.components[2].data()};
    files.write(p, BoxView::ofComponents(p, components), request.description);
  } catch (const BoxReadError &e) { // read before, so not the user's input now
    throw Exit(kFailure, box.metadata->path + " changed while the box was converted (" + e.what() +
                             "); nothing was written");
  }
  outputFolder->keep();
  return kSuccess;
}

} // namespace galevox::cli
