#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zint::forge {

// A fault in a source file; the message already reads "file:line: what".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One meaningful line of a source: its number, whether it was indented
// (indented lines belong to the block above), and its words, comments removed.
struct SourceLine {
  int number = 0;
  bool indented = false;
  std::vector<std::string> words;
};

std::vector<SourceLine> split_source(std::string_view text);

// Reads words of one line and reports faults against its file and line.
class LineCursor {
 public:
  LineCursor(std::string_view file, const SourceLine& line) : _file(file), _line(line) {}

  [[noreturn]] void fail(const std::string& what) const;
  const std::string& keyword() const { return _line.words[0]; }
  size_t left() const { return _line.words.size() - _next; }
  bool more() const { return left() > 0; }
  std::string_view peek() const;
  std::string word(const char* what);
  double number(const char* what, double lo, double hi);
  int integer(const char* what, int lo, int hi);
  bool accept(std::string_view w);  // takes the next word when it equals w
  void done() const;                // fails when words are left over

 private:
  std::string_view _file;
  const SourceLine& _line;
  size_t _next = 1;
};

}  // namespace zint::forge
