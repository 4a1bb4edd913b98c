// Lines of a position as the computer's tests write and judge them: "A4-A5" names, positions
// written as lists of drawn lines, and an oracle of box sides written apart from the computer's.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/state.h"

namespace board_lines {

inline std::string SpotName(const Spot& s) {
  return std::string(1, static_cast<char>('A' + s.Letter)) + std::to_string(s.Number);
}

inline bool OnBoard(const Spot& s, int size) {
  return s.Letter < size && s.Number >= 1 && s.Number <= size;
}

inline bool AreNeighbours(const Spot& a, const Spot& b) {
  const int dl = std::abs(a.Letter - b.Letter);
  const int dn = std::abs(a.Number - b.Number);
  return dl + dn == 1;
}

// The line as it stands, first spot first: "A2-A1" and "A1-A2" differ.
inline std::string OrderedName(const Spot& a, const Spot& b) { return SpotName(a) + "-" + SpotName(b); }

// The line whatever its spot order, or a text saying why it is no line of the board.
inline std::string LineName(const Spot& a, const Spot& b, int size) {
  if (!OnBoard(a, size) || !OnBoard(b, size)) return "off the board: " + OrderedName(a, b);
  if (!AreNeighbours(a, b)) return "not neighbours: " + OrderedName(a, b);
  const bool aFirst = a.Letter < b.Letter || a.Number < b.Number;
  return aFirst ? OrderedName(a, b) : OrderedName(b, a);
}

inline std::uint8_t& Cell(GameState& s, const Spot& a, const Spot& b) {
  if (a.Letter == b.Letter) return s.VerticalLines[a.Letter][std::min(a.Number, b.Number)];
  return s.HorizontalLines[std::min(a.Letter, b.Letter)][a.Number];
}

inline std::uint8_t Cell(const GameState& s, const Spot& a, const Spot& b) {
  if (a.Letter == b.Letter) return s.VerticalLines[a.Letter][std::min(a.Number, b.Number)];
  return s.HorizontalLines[std::min(a.Letter, b.Letter)][a.Number];
}

inline Spot ParseSpot(const std::string& text) {
  if (text.size() != 2 || text[0] < 'A' || text[0] > 'J' || text[1] < '1' || text[1] > '9')
    throw std::invalid_argument("not a spot: " + text);
  return {static_cast<std::uint8_t>(text[0] - 'A'), static_cast<std::uint8_t>(text[1] - '0')};
}

struct Line {
  Spot first;
  Spot second;
};

inline Line ParseLine(const std::string& text) {
  if (text.size() != 5 || text[2] != '-') throw std::invalid_argument("not a line: " + text);
  Line line{ParseSpot(text.substr(0, 2)), ParseSpot(text.substr(3, 2))};
  if (!AreNeighbours(line.first, line.second)) throw std::invalid_argument("not neighbours: " + text);
  return line;
}

// Every line of a board of `size` spots, vertical ones first.
inline std::vector<Line> AllLines(int size, bool vertical, bool horizontal) {
  std::vector<Line> lines;
  auto at = [](int l, int n) { return Spot{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(n)}; };
  if (vertical)
    for (int l = 0; l < size; ++l)
      for (int n = 1; n < size; ++n) lines.push_back({at(l, n), at(l, n + 1)});
  if (horizontal)
    for (int l = 0; l + 1 < size; ++l)
      for (int n = 1; n <= size; ++n) lines.push_back({at(l, n), at(l + 1, n)});
  return lines;
}

// A fresh game state on a board of `size` with the lines of `drawn` drawn: "A1-B1 C3-C4" draws
// those two, "V*" and "H*" every vertical or horizontal line, "!E4-E5" takes one away again.
// Lines past the board's edge (letters up to J) may be drawn, to show that they are not looked at.
inline void SetPosition(int size, const std::string& drawn) {
  ResetGameState();
  GameState& s = State();
  s.BoardSize = static_cast<std::uint8_t>(size);
  std::istringstream words(drawn);
  for (std::string word; words >> word;) {
    if (word == "V*" || word == "H*") {
      for (const Line& l : AllLines(size, word == "V*", word == "H*")) Cell(s, l.first, l.second) = 1;
    } else if (word[0] == '!') {
      const Line l = ParseLine(word.substr(1));
      Cell(s, l.first, l.second) = 0;
    } else {
      const Line l = ParseLine(word);
      Cell(s, l.first, l.second) = 1;
    }
  }
}

// The drawn sides of each existing box beside a line, the line itself left out.
inline std::vector<int> OtherSidesOfBoxesBeside(const GameState& s, const Line& line) {
  const int size = s.BoardSize;
  auto box = [&](int l, int n) {
    return s.HorizontalLines[l][n] + s.HorizontalLines[l][n + 1] + s.VerticalLines[l][n] + s.VerticalLines[l + 1][n];
  };
  const Spot& a = line.first;
  const Spot& b = line.second;
  std::vector<int> counts;
  if (a.Letter == b.Letter) {
    const int l = a.Letter;
    const int n = std::min(a.Number, b.Number);
    if (l >= 1) counts.push_back(box(l - 1, n) - Cell(s, a, b));
    if (l <= size - 2) counts.push_back(box(l, n) - Cell(s, a, b));
  } else {
    const int l = std::min(a.Letter, b.Letter);
    const int n = a.Number;
    if (n >= 2) counts.push_back(box(l, n - 1) - Cell(s, a, b));
    if (n <= size - 1) counts.push_back(box(l, n) - Cell(s, a, b));
  }
  return counts;
}

inline bool Closes(const GameState& s, const Line& line) {
  const auto counts = OtherSidesOfBoxesBeside(s, line);
  return std::count(counts.begin(), counts.end(), 3) > 0;
}

inline bool IsSafe(const GameState& s, const Line& line) {
  const auto counts = OtherSidesOfBoxesBeside(s, line);
  return std::all_of(counts.begin(), counts.end(), [](int c) { return c <= 1; });
}

// Names of the undrawn lines of the current position that pass `keep`.
template <typename Keep>
std::set<std::string> UndrawnLines(const GameState& s, Keep keep) {
  std::set<std::string> names;
  for (const Line& l : AllLines(s.BoardSize, true, true))
    if (Cell(s, l.first, l.second) == 0 && keep(l)) names.insert(LineName(l.first, l.second, s.BoardSize));
  return names;
}

inline std::set<std::string> Names(const std::string& list) {
  std::set<std::string> names;
  std::istringstream words(list);
  for (std::string word; words >> word;) names.insert(word);
  return names;
}

}  // namespace board_lines
