// The game's invariants, checked against a shadow of the lines played that the watch keeps itself.
//
// A new game shows as an empty grid at its first line. The line seen at one call is recorded by
// the main loop after that call, so it is taken into the shadow at the next call (or at the end),
// and every call first checks that the grid holds exactly the shadow.
#include "tests/fuzz/game_watch.h"

#include <algorithm>
#include <cstdlib>

namespace reliability {

namespace {

constexpr std::size_t kMaxFaults = 20;
// After the last line of a game the two box tones take 200 ms before the game-over screen: a run
// that reaches its time limit within them ends with the full board still shown.
constexpr std::uint64_t kBoxTonesMicros = 200'000;

bool OnBoard(const Spot& s, int size) { return s.Letter < size && s.Number >= 1 && s.Number <= size; }

bool AreNeighbours(const Spot& a, const Spot& b) {
  return std::abs(a.Letter - b.Letter) + std::abs(a.Number - b.Number) == 1;
}

std::uint8_t& Cell(LineGrid& horizontal, LineGrid& vertical, const Spot& a, const Spot& b) {
  if (a.Letter == b.Letter) return vertical[a.Letter][std::min(a.Number, b.Number)];
  return horizontal[std::min(a.Letter, b.Letter)][a.Number];
}

std::string SpotName(const Spot& s) {
  return std::string(1, static_cast<char>('A' + s.Letter)) + std::to_string(s.Number);
}

std::string LineName(const Spot& a, const Spot& b) {
  const bool aFirst = a.Letter < b.Letter || a.Number < b.Number;
  return aFirst ? SpotName(a) + "-" + SpotName(b) : SpotName(b) + "-" + SpotName(a);
}

// Whether cell [l][n] of a grid is a line of a board of `size` spots.
bool HorizontalOnBoard(int l, int n, int size) { return l <= size - 2 && n >= 1 && n <= size; }
bool VerticalOnBoard(int l, int n, int size) { return l <= size - 1 && n >= 1 && n <= size - 1; }

int LinesOf(int size) { return 2 * size * (size - 1); }
int BoxesOf(int size) { return (size - 1) * (size - 1); }

int DrawnLines(const LineGrid& horizontal, const LineGrid& vertical) {
  int drawn = 0;
  for (int l = 0; l < 10; ++l) {
    for (int n = 0; n < 10; ++n) drawn += (horizontal[l][n] != 0) + (vertical[l][n] != 0);
  }
  return drawn;
}

bool Empty(const LineGrid& horizontal, const LineGrid& vertical) { return DrawnLines(horizontal, vertical) == 0; }

}  // namespace

int ClosedBoxes(const LineGrid& horizontal, const LineGrid& vertical, int size) {
  int closed = 0;
  for (int l = 0; l + 1 < size; ++l) {
    for (int n = 1; n < size; ++n) {
      closed += horizontal[l][n] && horizontal[l][n + 1] && vertical[l][n] && vertical[l + 1][n];
    }
  }
  return closed;
}

void GameWatch::Fault(const std::string& what) {
  if (faults_.size() < kMaxFaults) {
    faults_.push_back("game " + std::to_string(gamesStarted_) + ", line " + std::to_string(lines_.empty() ? 0 : lines_.back().size() + 1) +
                      ": " + what);
  }
}

void GameWatch::StartGame(const GameState& s) {
  ++gamesStarted_;
  // The shadow's grids hold a 9 x 9 board at most: a size beyond it is a fault, watched as 9.
  size_ = std::min<int>(s.BoardSize, 9);
  offset_ = s.BoardOffset;
  foreground_ = s.ForegroundColor;
  horizontal_ = {};
  vertical_ = {};
  lines_.emplace_back();
  expectedMover_ = 1;
  tally_ = {};
  pendingLine_ = false;
  if (s.BoardSize != 5 && s.BoardSize != 7 && s.BoardSize != 9) Fault("a board of size " + std::to_string(s.BoardSize));
  if (s.PlayerTally[1] != 0 || s.PlayerTally[2] != 0) Fault("a game starts with a score that is not 0 : 0");
}

// The grid must hold the lines played, and nothing outside the board.
void GameWatch::CheckBoard(const GameState& s, const char* when) {
  int outside = 0;
  int differing = 0;
  for (int l = 0; l < 10; ++l) {
    for (int n = 0; n < 10; ++n) {
      const bool h = s.HorizontalLines[l][n] != 0;
      const bool v = s.VerticalLines[l][n] != 0;
      if ((h && !HorizontalOnBoard(l, n, s.BoardSize)) || (v && !VerticalOnBoard(l, n, s.BoardSize))) ++outside;
      differing += (h != (horizontal_[l][n] != 0)) + (v != (vertical_[l][n] != 0));
      if (s.HorizontalLines[l][n] > 1 || s.VerticalLines[l][n] > 1) Fault(std::string("a grid cell above 1 ") + when);
    }
  }
  if (outside != 0) Fault(std::to_string(outside) + " grid cell(s) outside the board set " + when);
  if (differing != 0) Fault(std::to_string(differing) + " grid cell(s) differ from the lines played " + when);
}

void GameWatch::SeeLine(const GameState& s, std::uint64_t nowMicros) {
  ++linesSeen_;
  if (Empty(s.HorizontalLines, s.VerticalLines)) {
    if (size_ != 0) {
      if (pendingLine_) Cell(horizontal_, vertical_, pendingA_, pendingB_) = 1;
      const int drawn = DrawnLines(horizontal_, vertical_);
      if (drawn == LinesOf(size_)) {
        ++gamesCompleted_;
      } else {
        Fault("the game before ended with " + std::to_string(drawn) + " of " + std::to_string(LinesOf(size_)) +
              " lines drawn");
      }
    }
    StartGame(s);
  } else if (pendingLine_) {
    // The line seen last time is recorded now; it closed boxes for its mover, who then moves again.
    const int before = ClosedBoxes(horizontal_, vertical_, size_);
    Cell(horizontal_, vertical_, pendingA_, pendingB_) = 1;
    const int closed = ClosedBoxes(horizontal_, vertical_, size_) - before;
    tally_[static_cast<std::size_t>(expectedMover_)] += closed;
    if (closed == 0) expectedMover_ = 3 - expectedMover_;
  }
  if (s.BoardSize != size_) Fault("the board size changed from " + std::to_string(size_) + " during the game");

  CheckBoard(s, "before this line");
  if (s.CurrentPlayer != 1 && s.CurrentPlayer != 2) {
    Fault("CurrentPlayer is " + std::to_string(s.CurrentPlayer));
  } else if (s.CurrentPlayer != expectedMover_) {
    Fault("player " + std::to_string(s.CurrentPlayer) + " moves, player " + std::to_string(expectedMover_) + " should");
  }
  const int boxes = BoxesOf(size_);
  const int t1 = s.PlayerTally[1];
  const int t2 = s.PlayerTally[2];
  if (t1 > boxes || t2 > boxes || t1 + t2 > boxes) {
    Fault("scores " + std::to_string(t1) + " : " + std::to_string(t2) + " exceed the " + std::to_string(boxes) + " boxes");
  }
  if (t1 != tally_[1] || t2 != tally_[2]) {
    Fault("scores " + std::to_string(t1) + " : " + std::to_string(t2) + " where the closed boxes give " +
          std::to_string(tally_[1]) + " : " + std::to_string(tally_[2]));
  }
  if (t1 + t2 >= boxes) Fault("a line is played after every box was taken");

  const Spot a = s.FirstSpot;
  const Spot b = s.SecondSpot;
  if (!OnBoard(a, size_) || !OnBoard(b, size_) || !AreNeighbours(a, b)) {
    Fault("the line " + SpotName(a) + "-" + SpotName(b) + " is no line of the board");
    pendingLine_ = false;
  } else {
    LineGrid h = s.HorizontalLines;
    LineGrid v = s.VerticalLines;
    if (Cell(h, v, a, b) != 0) Fault("the line " + LineName(a, b) + " is recorded twice");
    pendingLine_ = true;
    pendingA_ = a;
    pendingB_ = b;
  }
  lines_.back().push_back(LineName(a, b));
  lastLineMicros_ = nowMicros;
}

// Whether every line played so far stands on the screen, as it does on the board screen (nothing
// else there covers the middle of a line).
bool GameWatch::LinesShown(const platform::Framebuffer& frame) const {
  for (int l = 0; l < size_; ++l) {
    for (int n = 1; n <= size_; ++n) {
      const int x = SpotX(offset_, l);
      const int y = SpotY(offset_, n);
      if (horizontal_[l][n] && frame.At(x + kCellSize / 2, y) != foreground_) return false;
      if (vertical_[l][n] && frame.At(x, y + kCellSize / 2) != foreground_) return false;
    }
  }
  return true;
}

void GameWatch::SeeEnd(const GameState& s, const RunEnd& end) {
  const int code = end.exitCode;
  if (code != 0 && code != 3 && code != 4 && code != 255) Fault("the run ended with exit code " + std::to_string(code));
  if (end.timeLimitMicros != 0 && end.endMicros > end.timeLimitMicros) Fault("the run went past its time limit");
  if (s.BoardSize != 0 && s.CurrentPlayer != 1 && s.CurrentPlayer != 2) {
    Fault("CurrentPlayer is " + std::to_string(s.CurrentPlayer) + " at the end");
  }
  if (size_ == 0) {
    if (!Empty(s.HorizontalLines, s.VerticalLines)) Fault("lines are drawn although none was played");
    return;
  }
  if (pendingLine_) Cell(horizontal_, vertical_, pendingA_, pendingB_) = 1;
  pendingLine_ = false;
  const bool complete = DrawnLines(horizontal_, vertical_) == LinesOf(size_);

  if (Empty(s.HorizontalLines, s.VerticalLines)) {  // the next game's grid is cleared already
    if (complete) {
      ++gamesCompleted_;
    } else {
      Fault("the last game ended with lines undrawn");
    }
    return;
  }
  CheckBoard(s, "at the end");
  const int t1 = s.PlayerTally[1];
  const int t2 = s.PlayerTally[2];
  const bool scoresReset = complete && t1 == 0 && t2 == 0;  // Enter at the game-over screen
  if (!scoresReset && t1 + t2 != ClosedBoxes(horizontal_, vertical_, size_)) {
    Fault("scores " + std::to_string(t1) + " : " + std::to_string(t2) + " at the end, " +
          std::to_string(ClosedBoxes(horizontal_, vertical_, size_)) + " boxes closed");
  }
  const bool boardShown = end.finalFrame == nullptr || LinesShown(*end.finalFrame);
  if (!complete) {
    // A run that ends during a game ends on its board.
    if (!boardShown) Fault("the board was left with lines undrawn");
    return;
  }
  const bool inBoxTones = code == 4 && end.endMicros - lastLineMicros_ <= kBoxTonesMicros;
  if (!inBoxTones && end.finalFrame != nullptr && boardShown) {
    Fault("the game did not end when every box was taken");
    return;
  }
  ++gamesCompleted_;
}

}  // namespace reliability
