/*
 * Builds the tables of a finished validation as strings and writes them to a folder. Box columns
 * hold means and scatter over the seeds, worked out here from the per-box statistics, while model
 * columns come from the single discrete and continuum results. A table is complete in memory
 * before CsvFolder opens its file, and the files follow one another, so a failure leaves the
 * earlier ones in place.
 */
#include "validate/csv_output.hpp"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/base/run_errors.hpp"
#include "validate/seed_ensemble.hpp"

namespace galevox::validate {
namespace {

// Numbers with 10 significant digits, "." as decimal separator.
std::string number(double value) {
  // The longest result, such as -1.234567891e-308, has 17 characters, so 32 leave room to spare.
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The shortest decimal text that reads back as the same float: 3.9, not
// 3.900000095; 40, not 4e+01.
std::string shortest(float value) {
  char text[32];
  // std::to_chars writes no terminating null, so the string is built from the end pointer it
  // returns.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Cells are joined as they stand, without quoting, so none may hold a comma or a line break. The
// separator is added only once the line has text, so the first cell must not be empty.
std::string row(std::initializer_list<std::string> cells) {
  std::string line;
  for (const std::string &cell : cells)
    line += (line.empty() ? "" : ",") + cell;
  return line + "\n";
}

class CsvFolder {
public:
  explicit CsvFolder(std::string folder) : folder_(std::move(folder)) {
    // With an error_code the call reports a failure instead of throwing, which lets it leave as a
    // FileError naming the folder. A folder that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error)
      throw FileError("cannot create the folder " + folder_ + ": " + error.message());
  }

  void write(const std::string &name, const std::string &text) const {
    const std::string path = (std::filesystem::path(folder_) / name).string();
    // Binary mode keeps "\n" as one byte on every platform. A file of the same name is replaced.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a disk that fills up only then still sets the state tested
    // below. A failed open is caught by the same test.
    out.close();
    if (!out)
      throw FileError("cannot write " + path);
  }

private:
  std::string folder_;
};

std::string parametersCsv(const ValidationResult &r) {
  const RunParameters &p = r.parameters;
  // All seeds share one cell, separated by spaces to keep the row at two columns: "1 2 3 4".
  std::string seeds;
  for (std::int32_t seed : r.seeds)
    seeds += (seeds.empty() ? "" : " ") + std::to_string(seed);
  std::ostringstream out;
  out << row({"key", "value"}) << row({"nx", std::to_string(p.pointsLong)})
      << row({"ny", std::to_string(p.pointsWide)}) << row({"nz", std::to_string(p.pointsHigh)})
      << row({"length", shortest(p.fieldLength)}) << row({"width", shortest(p.fieldWidth)})
      << row({"height", shortest(p.fieldHeight)}) << row({"alpha_eps", shortest(p.alphaEpsilon)})
      << row({"L", shortest(p.L)}) << row({"gamma", shortest(p.gamma)})
      << row({"compensation", r.highFrequencyCompensation ? "on" : "off"}) << row({"seeds", seeds})
      << row({"scaling", scalingNote(r)});
  return out.str();
}

std::string variancesCsv(const ValidationResult &r) {
  std::string text = row({"quantity", "box_mean", "box_std", "seeds", "discrete_model",
                          "continuum_model", "box_over_discrete", "box_over_continuum"});
  for (int q = 0; q < kQuantityCount; ++q) {
    // The scatter is taken over the boxes; the models have none, so their moments enter as plain
    // values. A ratio of 1 means that the mean over the boxes equals the model.
    const Scatter box = momentScatter(r.boxes, q);
    const double discrete = r.discrete.moments[q], continuum = r.continuum.moments[q];
    text += row({kQuantityNames[q], number(box.mean), number(box.std), std::to_string(box.count),
                 number(discrete), number(continuum), number(box.mean / discrete),
                 number(box.mean / continuum)});
  }
  return text;
}

std::string figuresCsv(const ValidationResult &r) {
  std::string text = row({"figure", "box_mean", "box_std", "discrete_model", "continuum_model"});
  const auto discrete = figuresOf(r.discrete.moments), continuum = figuresOf(r.continuum.moments);
  for (int f = 0; f < kFigureCount; ++f) {
    // The figure is formed for each box and then averaged, so it can differ from the figure of the
    // averaged moments. With uu of 1 and 4 and vv of 1 in two boxes, sigma_v/sigma_u is 1 and 0.5,
    // mean 0.75, whereas the averaged moments would give 0.63.
    const Scatter box = figureScatter(r.boxes, f);
    text += row({kFigureNames[f], number(box.mean), number(box.std), number(discrete[f]),
                 number(continuum[f])});
  }
  return text;
}

std::string topOctaveCsv(const ValidationResult &r) {
  // One step serves the boxes and both models, because they share the wave numbers along x.
  const double dk1 = waveNumberStep(r.parameters);
  std::string text = row({"quantity", "box_mean", "box_std", "discrete_model", "continuum_model",
                          "box_over_continuum", "discrete_over_continuum"});
  for (int q = 0; q < kQuantityCount; ++q) {
    const Scatter box = topOctaveScatter(r.boxes, q, dk1);
    const double discrete = topOctaveMoment(r.discrete.spectra[q], dk1);
    const double continuum = topOctaveMoment(r.continuum.spectra[q], dk1);
    text += row({kQuantityNames[q], number(box.mean), number(box.std), number(discrete),
                 number(continuum), number(box.mean / continuum), number(discrete / continuum)});
  }
  return text;
}

std::string bySeedCsv(const ValidationResult &r) {
  std::string text = row({"seed", "uu", "vv", "ww", "uw"});
  for (std::size_t b = 0; b < r.boxes.size(); ++b) {
    // Row b pairs seeds[b] with boxes[b], so the two vectors must stay in the same order.
    const auto &m = r.boxes[b].moments;
    text += row({std::to_string(r.seeds[b]), number(m[kUU]), number(m[kVV]), number(m[kWW]),
                 number(m[kUW])});
  }
  return text;
}

// The box mean is passed in already averaged. Its bin count sets the number of rows, and both
// model spectra are read at the same index, so they need at least as many bins.
std::string spectrumCsv(const ValidationResult &r, const SpectralStatistics &boxMean, int q) {
  const double dk1 = waveNumberStep(r.parameters);
  std::string text = row({"k1", "box", "discrete_model", "continuum_model"});
  for (std::size_t m = 0; m < boxMean.spectra[q].size(); ++m)
    text += row({number(static_cast<double>(m) * dk1), number(boxMean.spectra[q][m]),
                 number(r.discrete.spectra[q][m]), number(r.continuum.spectra[q][m])});
  return text;
}

} // namespace

void writeCsvFiles(const std::string &folder, const ValidationResult &result) {
  const CsvFolder out(folder);
  out.write("parameters.csv", parametersCsv(result));
  out.write("variances.csv", variancesCsv(result));
  out.write("figures.csv", figuresCsv(result));
  out.write("top_octave.csv", topOctaveCsv(result));
  out.write("variances_by_seed.csv", bySeedCsv(result));
  // Averaged once for all the spectrum files. Without boxes the mean has empty spectra, and those
  // files would hold just their header.
  const SpectralStatistics boxMean = meanOverSeeds(result.boxes);
  for (int q = 0; q < kQuantityCount; ++q)
    out.write(std::string("spectrum_") + kQuantityNames[q] + ".csv",
              spectrumCsv(result, boxMean, q));
}

} // namespace galevox::validate
