// Parsing of Hershey fonts in James Hurt's .jhf format for the font generator.
#pragma once

#include <string>
#include <vector>

namespace fontgen {

struct HersheyPoint {
  int x;
  int y;
};

struct HersheyGlyph {
  int number = 0;  // the glyph's number in the Hershey repertoire
  int left = 0;    // left and right bearings, relative to the glyph's centre
  int right = 0;
  std::vector<std::vector<HersheyPoint>> strokes;  // polylines, pen up between them
};

// Parses the text of a .jhf file, one glyph after another. A record is a 5-column glyph number, a
// 3-column count of coordinate pairs (the bearings included) and the pairs, each coordinate a
// character offset from 'R', " R" lifting the pen; a record may wrap onto following lines.
// Throws std::runtime_error naming the line and what is wrong.
std::vector<HersheyGlyph> ParseHershey(const std::string& text);

// Reads and parses a .jhf file; throws std::runtime_error.
std::vector<HersheyGlyph> ReadHersheyFile(const std::string& path);

}  // namespace fontgen
