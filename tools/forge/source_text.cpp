/*
 * Splits source text into numbered lines of words and reads those words one by one with range
 * checks. Parsers loop over split_source, wrap each line in a LineCursor, take the arguments in
 * order and end with done(), which rejects leftovers. Errors go through fail(), which throws with
 * the file and line.
 */
#include "tools/forge/source_text.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace zint::forge {

std::vector<SourceLine> split_source(std::string_view text) {
  std::vector<SourceLine> lines;
  int number = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank and comment-only lines are counted too, though they are dropped below, so reported
    // numbers match the text.
    ++number;
    // "#" opens a comment only at the start of a word, so sharps like "f#4" stay notes.
    for (size_t h = 0; h < raw.size(); ++h) {
      if (raw[h] == '#' && (h == 0 || raw[h - 1] == ' ' || raw[h - 1] == '\t')) {
        raw = raw.substr(0, h);
        break;
      }
    }
    SourceLine line;
    line.number = number;
    line.indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
    size_t i = 0;
    // A carriage return counts as a space, so CRLF text gives the same words.
    while (i < raw.size()) {
      while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t' || raw[i] == '\r')) ++i;
      size_t start = i;
      while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r') ++i;
      if (i > start) line.words.emplace_back(raw.substr(start, i - start));
    }
    if (!line.words.empty()) lines.push_back(std::move(line));
    if (end == text.size()) break;
  }
  return lines;
}

void LineCursor::fail(const std::string& what) const {
  throw SourceError(fmt::format("{}:{}: {}", _file, _line.number, what));
}

std::string_view LineCursor::peek() const { return more() ? std::string_view(_line.words[_next]) : ""; }

std::string LineCursor::word(const char* what) {
  if (!more()) fail(fmt::format("'{}' needs {}", keyword(), what));
  return _line.words[_next++];
}

double LineCursor::number(const char* what, double lo, double hi) {
  std::string w = word(what);
  char* end = nullptr;
  double v = std::strtod(w.c_str(), &end);
  // strtod stops at the first character it can't use, so "12x" is caught by the check for the end
  // of the word; "inf" and "nan" parse but are not finite.
  if (end == w.c_str() || *end != '\0' || !std::isfinite(v))
    fail(fmt::format("'{}': {} must be a number, got '{}'", keyword(), what, w));
  if (v < lo || v > hi) fail(fmt::format("'{}': {} {} is outside {}..{}", keyword(), what, w, lo, hi));
  return v;
}

int LineCursor::integer(const char* what, int lo, int hi) {
  // Goes through number(), so "8.0" and "1e1" are accepted as 8 and 10, while "8.5" fails.
  double v = number(what, lo, hi);
  if (v != std::floor(v)) fail(fmt::format("'{}': {} must be a whole number", keyword(), what));
  return static_cast<int>(v);
}

bool LineCursor::accept(std::string_view w) {
  if (more() && _line.words[_next] == w) {
    ++_next;
    return true;
  }
  return false;
}

void LineCursor::done() const {
  if (more()) fail(fmt::format("'{}': unexpected '{}'", keyword(), _line.words[_next]));
}

}  // namespace zint::forge
