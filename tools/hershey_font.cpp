// The .jhf parser: records of glyph number, pair count, bearings and coordinate pairs.
#include "tools/hershey_font.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fontgen {

namespace {

[[noreturn]] void Fail(std::size_t line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// A right-aligned decimal field; spaces before the digits only.
bool ParseField(const std::string& field, int& value) {
  // Spaces are skipped only in front, so "  12" gives 12, while "12  ", a sign or an all-blank
  // field is refused. The callers pass at most five columns, so the value stays within 99999 and
  // cannot overflow an int.
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return false;
  value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    value = value * 10 + (field[i] - '0');
  }
  return true;
}

// 'R' is the origin: 'R' gives 0, 'M' gives -5, and the accepted range '!' to '~' spans -49 to 44.
// A space is refused, so a pen lift can never pass as a point.
bool Coordinate(char c, int& value) {
  if (c < '!' || c > '~') return false;
  value = c - 'R';
  return true;
}

}  // namespace

std::vector<HersheyGlyph> ParseHershey(const std::string& text) {
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      // A carriage return left in place would count towards the record's length and upset the
      // check against the announced pairs.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  std::vector<HersheyGlyph> glyphs;
  std::size_t next = 0;
  while (next < lines.size()) {
    // Taken before any wrapped lines are joined, so errors name the line on which the record
    // starts.
    const std::size_t lineNumber = next + 1;
    std::string record = lines[next++];
    if (record.find_first_not_of(' ') == std::string::npos) continue;  // blank line between records
    HersheyGlyph glyph;
    int pairs = 0;
    // The size test must come first, since substr throws when its start lies past the end.
    if (record.size() < 8 || !ParseField(record.substr(0, 5), glyph.number) ||
        !ParseField(record.substr(5, 3), pairs)) {
      Fail(lineNumber, "expected a 5-column glyph number and a 3-column pair count");
    }
    if (pairs < 1) Fail(lineNumber, "a glyph needs at least its pair of bearings");
    // The count includes the bearings: 9 pairs make 8 + 18 = 26 columns, of which 8 pairs are
    // points or pen lifts.
    const std::size_t length = 8 + 2 * static_cast<std::size_t>(pairs);
    while (record.size() < length && next < lines.size()) record += lines[next++];  // wrapped record
    if (record.size() < length) {
      Fail(lineNumber, "glyph " + std::to_string(glyph.number) + " announces " + std::to_string(pairs) +
                           " pairs but the file ends first");
    }
    if (record.size() > length) {
      Fail(lineNumber, "glyph " + std::to_string(glyph.number) + " has more than its " +
                           std::to_string(pairs) + " pairs");
    }
    if (!Coordinate(record[8], glyph.left) || !Coordinate(record[9], glyph.right)) {
      Fail(lineNumber, "bad bearings in glyph " + std::to_string(glyph.number));
    }
    bool penUp = true;
    for (std::size_t at = 10; at < length; at += 2) {
      if (record[at] == ' ' && record[at + 1] == 'R') {
        penUp = true;
        continue;
      }
      HersheyPoint point{};
      if (!Coordinate(record[at], point.x) || !Coordinate(record[at + 1], point.y)) {
        Fail(lineNumber, "bad coordinate pair \"" + record.substr(at, 2) + "\" in glyph " +
                             std::to_string(glyph.number));
      }
      // A stroke opens only when a point follows a lift, so repeated or trailing lifts leave no
      // empty strokes. Starting with the pen up ensures back() has a stroke to return.
      if (penUp) glyph.strokes.emplace_back();
      glyph.strokes.back().push_back(point);
      penUp = false;
    }
    glyphs.push_back(std::move(glyph));
  }
  return glyphs;
}

std::vector<HersheyGlyph> ReadHersheyFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseHershey(text.str());
}

}  // namespace fontgen
