/*
 * Turns the metadata file of a planned case's box into its row of the set's index, and decides
 * whether a box already on disk can stand in for a new run. caseIndexRow reads the file and hands
 * it to rowOf, letting read errors through. keptCaseBox first compares the file with the text the
 * plan would give, then checks the box's files, and takes a row from rowOf only after both. Both
 * routes find the metadata through the first file name of the plan's first box.
 */
#include "driver/sets/case_box.hpp"

#include "driver/base/run_errors.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/formats/metadata_file.hpp"
#include "driver/run/box_scaling.hpp"

namespace galevox {
namespace {

std::string metadataPath(const PlannedCase &planned) {
  return metadataFileName(planned.plan.boxes.front().fileNames[0]);
}

// The metadata file the case's run would write, but for what only the run
// measures (describeOneBox leaves that out).
std::string plannedMetadataText(const PlannedCase &planned) {
  const RunParameters &p = planned.plan.boxes.front();
  const BoxRequest request = caseRequest(planned);
  BoxDescription description = request.description;
  if (request.scaling.method != ScalingRequest::Method::None) {
    description.scaling = ScalingRecord{};
    description.scaling->method = scalingMethodName(request.scaling.method);
    description.scaling->targets = request.scaling.targets;
  }
  // Sizes and hashes are unknown before a run, so they stand as 0 and empty text; the metadata
  // file does not list itself.
  std::vector<BoxFile> files;
  for (const PlannedFile &file : plannedFiles(p, request))
    if (file.role != "metadata")
      files.push_back({file.role, {file.name, 0, ""}});
  return metadataText(metadataPath(planned), p, description, files, request.formats.compress);
}

SetIndexRow rowOf(const CaseSetPlan &plan, const PlannedCase &planned,
                  const BoxMetadata &metadata) {
  const BoxDescription &d = metadata.description;
  if (!d.statistics)
    throw BoxReadError(metadata.path + ": not the metadata of a set's box (it has no "
                                       "\"statistics\")");
  SetIndexRow row;
  row.name = planned.name;
  row.set = planned.set;
  row.hubSpeed = planned.hubSpeed;
  row.seed = metadata.seed;
  row.sigma1 = d.designStandard ? d.designStandard->sigma1 : 0.0;
  row.sigma = d.statistics->sigma;
  row.sigmaUHub = d.statistics->sigmaUHub;
  // Both quotients use the planned hub speed, which planCaseSet has refused unless above 0: 2 m
  // spacing at 10 m/s gives dt 0.2 s.
  row.tiHub = row.sigmaUHub / planned.hubSpeed;
  row.dt = metadata.spacing[0] / planned.hubSpeed;
  row.duration = planned.duration;
  for (int k = 0; k < 3; ++k)
    row.points[k] = metadata.points[k];
  row.spacing = metadata.spacing;
  recordMetadata(row, setFolder(plan), metadata.path);
  return row;
}

} // namespace

std::string setFolder(const CaseSetPlan &plan) {
  return plan.outDir.empty() ? std::string(".") : plan.outDir;
}

// The comparison text is built from this request too, so a box run with the plan's bare request
// would lack the statistics rowOf insists on.
BoxRequest caseRequest(const PlannedCase &planned) {
  BoxRequest request = planned.plan.request;
  request.statistics = true;
  return request;
}

SetIndexRow caseIndexRow(const CaseSetPlan &plan, std::size_t index) {
  const PlannedCase &planned = plan.cases[index];
  return rowOf(plan, planned, readMetadataFile(metadataPath(planned)));
}

std::optional<SetIndexRow> keptCaseBox(const CaseSetPlan &plan, std::size_t index,
                                       const std::string &recordedSha256) {
  const PlannedCase &planned = plan.cases[index];
  try {
    const BoxMetadata metadata = readMetadataFile(metadataPath(planned));
    // The comparison comes first, so a box of another plan is turned down without checking its
    // files.
    if (!describeOneBox(metadata.text, plannedMetadataText(planned)) || !boxIsWhole(metadata))
      return std::nullopt;
    SetIndexRow row = rowOf(plan, planned, metadata);
    if (row.metadataSha256 != recordedSha256)
      return std::nullopt;
    return row;
  } catch (const BoxReadError &) {
  } catch (const BoxFileError &) {
  }
  // Reached only after a caught read error, which counts as no box to keep; other exceptions pass
  // through.
  return std::nullopt;
}

} // namespace galevox
