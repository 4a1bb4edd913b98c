// The board of a game as a lane that plays against the computer sees it: which lines are drawn,
// read from a captured frame, which boxes a line would close, and the keys that play a line.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/judge/image.h"

namespace judge {

// A line from spot (letter, number) one unit right (horizontal) or down (vertical); letters from
// 0 ("A"), numbers from 1, as typed.
struct Line {
  bool horizontal = true;
  int letter = 0;
  int number = 1;

  friend auto operator<=>(const Line&, const Line&) = default;
};

class Board {
 public:
  explicit Board(int size) : size_(size) {}

  int Size() const { return size_; }
  // Every line of the board, rows of horizontal lines first.
  std::vector<Line> AllLines() const;
  const std::set<Line>& Drawn() const { return drawn_; }
  bool IsDrawn(const Line& line) const { return drawn_.count(line) != 0; }
  void Draw(const Line& line) { drawn_.insert(line); }

  // How many boxes the line would close if it were drawn now.
  int Closes(const Line& line) const;
  // Whether drawing it would leave a box with three sides drawn, for the other player to take.
  bool Gives(const Line& line) const;
  // The line a careful player takes: one that closes a box, else one that gives none, else the first.
  std::optional<Line> Choose() const;

  // The lines drawn on a board screen in `frame`: a line's midpoint is off the background colour,
  // which the top-left pixel shows.
  static Board Read(const Image& frame, int size);

 private:
  int Sides(int letter, int number) const;  // of box (letter, number), named by its top-left spot
  // How many of the one or two boxes beside the line have exactly `sides` sides drawn.
  int BoxesBesideWith(const Line& line, int sides) const;

  int size_;
  std::set<Line> drawn_;
};

// Whether `frame` is the game-over screen: its panel (pattern 9 in blue) on the black screen.
bool GameOver(const Image& frame);

// The two spots as typed: "B3C3".
std::string Keys(const Line& line);

}  // namespace judge
