#include "driver/inputs/toml_nesting.hpp"

#include <cstddef>
#include <vector>

namespace galevox {
namespace {

class NestingScan {
public:
  NestingScan(std::string_view text, int deepest) : text_(text), deepest_(deepest) {}

  // Line by line at the top: headers, key = value lines, comments.
  std::optional<int> run() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF")
      at_ = 3;
    while (more() && !deeper_) {
      skipSpace();
      if (!more())
        break;
      if (here() == '\n')
        newLine();
      else if (here() == '#')
        skipLine();
      else if (here() == '[')
        header();
      else
        keyValue();
    }
    return deeper_;
  }

private:
  struct Open {
    char kind; // '[' an inline array, '{' an inline table
    int level;
  };

  bool more() const { return at_ < text_.size(); }
  char here() const { return text_[at_]; }
  bool at(char c) const { return more() && here() == c; }

  void newLine() {
    ++at_;
    ++line_;
  }

  void check(int level) {
    if (level > deepest_ && !deeper_)
      deeper_ = line_;
  }

  void skipSpace() {
    while (at(' ') || at('\t') || at('\r'))
      ++at_;
  }

  void skipLine() {
    while (more() && here() != '\n')
      ++at_;
  }

  // [a.b] or [[a.b]]: the tables the lines after it are in.
  void header() {
    ++at_;
    const bool array = at('[');
    if (array)
      ++at_;
    tableLevel_ = keyParts(']') + (array ? 1 : 0);
    check(tableLevel_);
    skipLine(); // the closing brackets, a comment
  }

  // A key (its parts a.b.c) and its value, in the last header's table.
  void keyValue() {
    const int parts = keyParts('=');
    if (!at('='))
      return skipLine();
    ++at_;
    value(tableLevel_ + parts - 1);
  }

  // The number of dotted parts of the key from here, up to `stop` (left
  // there) or the line's end; quoted parts may hold dots and brackets.
  int keyParts(char stop) {
    int parts = 1;
    while (more() && here() != stop && here() != '\n') {
      if (here() == '"' || here() == '\'') {
        skipString();
        continue;
      }
      if (here() == '.')
        ++parts;
      ++at_;
    }
    return parts;
  }

  // A value sitting in a table or array at `level`, with the inline arrays
  // and tables inside it, to the end of its line (or of its last bracket).
  void value(int level) {
    check(level);
    open_.clear();
    bool expectKey = false; // inside an inline table, after { or ,
    while (more() && !deeper_) {
      const char c = here();
      if (expectKey) {
        if (c == ' ' || c == '\t' || c == '\r') {
          ++at_;
        } else if (c == '\n') {
          newLine();
        } else if (c == '}') {
          expectKey = false;
        } else {
          const int parts = keyParts('=');
          if (!at('='))
            return;
          ++at_;
          level = open_.back().level + parts - 1;
          check(level);
          expectKey = false;
        }
        continue;
      }
      switch (c) {
      case '\n':
        if (open_.empty())
          return;
        newLine();
        break;
      case '#':
        skipLine();
        break;
      case '"':
      case '\'':
        skipString();
        break;
      case '[':
      case '{':
        ++at_;
        ++level;
        check(level);
        open_.push_back({c, level});
        expectKey = c == '{';
        break;
      case ']':
      case '}':
        ++at_;
        if (open_.empty())
          return;
        open_.pop_back();
        if (!open_.empty())
          level = open_.back().level;
        break;
      case ',':
        ++at_;
        if (!open_.empty()) {
          expectKey = open_.back().kind == '{';
          level = open_.back().level;
        }
        break;
      default:
        ++at_;
      }
    }
  }

  // A string from its opening quote: "..." with escapes, '...' without, and
  // their three-quote forms over several lines.
  void skipString() {
    const char quote = here();
    const bool escapes = quote == '"';
    const std::string_view three = quote == '"' ? "\"\"\"" : "'''";
    if (text_.substr(at_, 3) == three) {
      at_ += 3;
      while (more()) {
        if (escapes && here() == '\\') {
          ++at_;
          if (at('\n'))
            newLine();
          else if (more())
            ++at_;
        } else if (here() == '\n') {
          newLine();
        } else if (text_.substr(at_, 3) == three) {
          at_ += 3;
          // Up to two quotes more are the string's own last characters.
          for (int extra = 0; extra < 2 && at(quote); ++extra)
            ++at_;
          return;
        } else {
          ++at_;
        }
      }
      return;
    }
    ++at_;
    while (more() && here() != '\n') {
      const char c = here();
      ++at_;
      if (c == quote)
        return;
      if (escapes && c == '\\' && more() && here() != '\n')
        ++at_;
    }
  }

  std::string_view text_;
  int deepest_;
  std::size_t at_ = 0;
  int line_ = 1;
  int tableLevel_ = 0;     // of the last header's table
  std::vector<Open> open_; // at most deepest_ + 1 entries: the scan stops there
  std::optional<int> deeper_;
};

} // namespace

std::optional<int> lineNestedDeeperThan(std::string_view text, int deepest) {
  return NestingScan(text, deepest).run();
}

} // namespace galevox
