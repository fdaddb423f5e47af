// CSV as spreadsheets, Python's csv module and pandas read it: a field that
// holds a comma, a double quote, CR or LF is written in double quotes, its
// quotes doubled; records end in LF.
#ifndef GALEVOX_DRIVER_FORMATS_CSV_TEXT_HPP
#define GALEVOX_DRIVER_FORMATS_CSV_TEXT_HPP

#include <string>
#include <vector>

namespace galevox {

// One record's line, without the line feed.
std::string csvLine(const std::vector<std::string> &fields);

struct CsvRecord {
  int line = 0; // where it starts, from 1
  std::vector<std::string> fields;
};

// The records of a CSV text (a quoted field may span lines; a CR before a LF
// ends the record too). Throws std::invalid_argument naming the line of a
// quote that does not close or of text after a closing quote.
std::vector<CsvRecord> csvRecords(const std::string &text);

} // namespace galevox

#endif
