/*
 * Writes and reads CSV records. csvLine quotes the fields that need it and joins them, while
 * csvRecords walks the text once with a cursor and a line counter that places its errors. A last
 * record needs no line feed, and an empty text gives no records.
 */
#include "driver/formats/csv_text.hpp"

#include <stdexcept>

namespace galevox {
namespace {

std::string csvField(const std::string &text) {
  // Text without these characters stays bare; say "hi" becomes "say ""hi""".
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

[[noreturn]] void refuse(int line, const std::string &what) {
  throw std::invalid_argument("line " + std::to_string(line) + ": " + what);
}

} // namespace

std::string csvLine(const std::vector<std::string> &fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i)
    line += (i == 0 ? "" : ",") + csvField(fields[i]);
  return line;
}

std::vector<CsvRecord> csvRecords(const std::string &text) {
  std::vector<CsvRecord> records;
  int line = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    CsvRecord record{line, {}};
    for (bool more = true; more;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        // The counter moves on with each line feed inside the quotes, so the opening line is kept
        // for the error.
        const int opened = line;
        for (++at;; ++at) {
          if (at >= text.size())
            refuse(opened, "a quoted field does not close");
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              field += '"';
              ++at;
              continue;
            }
            ++at;
            break;
          }
          if (text[at] == '\n')
            ++line;
          field += text[at];
        }
        if (at < text.size() && text.compare(at, 2, "\r\n") != 0 && text[at] != '\n' &&
            text[at] != ',')
          refuse(line, "text after a closing quote");
      } else {
        const std::size_t end = text.find_first_of(",\n\"", at);
        if (end != std::string::npos && text[end] == '"')
          refuse(line, "a quote inside a field that does not start with one");
        field = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end;
        if (!field.empty() && field.back() == '\r' && (at == text.size() || text[at] == '\n'))
          field.pop_back();
      }
      record.fields.push_back(field);
      // Only a quoted field can leave the cursor on a CR; the unquoted branch has already moved to
      // the line feed.
      if (at < text.size() && text[at] == '\r')
        ++at;
      more = at < text.size() && text[at] == ',';
      // At the end of the text this steps one past its size, which ends the outer loop. After a
      // final comma the cursor equals the size, and one more pass adds the empty last field.
      ++at; // past the comma or the line feed
      if (!more)
        ++line;
    }
    records.push_back(std::move(record));
  }
  return records;
}

} // namespace galevox
