// The board's geometry as the board screen draws it: spot (L, N) at x = 40 (offset + L + 1),
// y = 40 (offset + N + 1), the offset 2, 1 or 0 for 5, 7 or 9 spots.
#include "tests/judge/board.h"

namespace judge {

namespace {

// The game-over panel and its colour.
constexpr Region kGameOverPanel{161, 141, 479, 309};
constexpr Pixel kBlue{0x00, 0x00, 0xAA};

}  // namespace

// Three tenths of the panel in blue is enough, as its fill is a pattern and not solid: of 319 by
// 169 = 53911 pixels, 16174 must be blue. At checks no bounds, so the frame must be at least 480
// by 310.
bool GameOver(const Image& frame) {
  if (frame.At(0, 0) != Pixel{}) return false;
  int blue = 0, all = 0;
  for (int y = kGameOverPanel.y1; y <= kGameOverPanel.y2; ++y) {
    for (int x = kGameOverPanel.x1; x <= kGameOverPanel.x2; ++x, ++all) blue += frame.At(x, y) == kBlue;
  }
  return blue * 10 >= all * 3;
}

namespace {

// Keeps the middle spot in one place on all three sizes: its x is 40 (2 + 2 + 1) = 200 on 5 spots
// and 40 (0 + 4 + 1) = 200 on 9.
int Offset(int size) { return size == 5 ? 2 : size == 7 ? 1 : 0; }

}  // namespace

std::vector<Line> Board::AllLines() const {
  std::vector<Line> lines;
  for (int n = 1; n <= size_; ++n)
    for (int l = 0; l + 1 < size_; ++l) lines.push_back({true, l, n});
  for (int l = 0; l < size_; ++l)
    for (int n = 1; n < size_; ++n) lines.push_back({false, l, n});
  return lines;
}

int Board::Sides(int letter, int number) const {
  return static_cast<int>(IsDrawn({true, letter, number})) + IsDrawn({true, letter, number + 1}) +
         IsDrawn({false, letter, number}) + IsDrawn({false, letter + 1, number});
}

int Board::BoxesBesideWith(const Line& line, int sides) const {
  int count = 0;
  const auto box = [&](int l, int n) {
    // A line on the rim has one box, and these bounds drop the other: for A1B1, box (0, 0) fails n
    // >= 1 and only (0, 1) is examined.
    if (l >= 0 && l + 1 < size_ && n >= 1 && n < size_ && Sides(l, n) == sides) ++count;
  };
  if (line.horizontal) {
    box(line.letter, line.number - 1);
    box(line.letter, line.number);
  } else {
    box(line.letter - 1, line.number);
    box(line.letter, line.number);
  }
  return count;
}

// A box beside an undrawn line with three sides drawn lacks just that line.
int Board::Closes(const Line& line) const { return IsDrawn(line) ? 0 : BoxesBesideWith(line, 3); }

bool Board::Gives(const Line& line) const { return BoxesBesideWith(line, 2) > 0; }

// A closing line ends the search at once; the two fallbacks keep the first match in AllLines
// order. Empty when every line is drawn.
std::optional<Line> Board::Choose() const {
  std::optional<Line> safe, any;
  for (const Line& line : AllLines()) {
    if (IsDrawn(line)) continue;
    if (Closes(line) > 0) return line;
    if (!safe && !Gives(line)) safe = line;
    if (!any) any = line;
  }
  return safe ? safe : any;
}

Board Board::Read(const Image& frame, int size) {
  Board board(size);
  const Pixel background = frame.At(0, 0);
  const int offset = Offset(size);
  for (const Line& line : board.AllLines()) {
    // A1B1 on 5 spots is sampled at x = 40 (2 + 0 + 1) + 20 = 140, y = 40 (2 + 1 + 1) = 160.
    const int x = 40 * (offset + line.letter + 1) + (line.horizontal ? 20 : 0);
    const int y = 40 * (offset + line.number + 1) + (line.horizontal ? 0 : 20);
    if (frame.At(x, y) != background) board.Draw(line);
  }
  return board;
}

std::string Keys(const Line& line) {
  const auto spot = [](int letter, int number) {
    return std::string(1, static_cast<char>('A' + letter)) + std::to_string(number);
  };
  return spot(line.letter, line.number) +
         (line.horizontal ? spot(line.letter + 1, line.number) : spot(line.letter, line.number + 1));
}

}  // namespace judge
