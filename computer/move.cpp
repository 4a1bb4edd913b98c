// The computer's move: the first line that closes a box, else a random safe line, else any random
// undrawn line. The line is left in FirstSpot (upper or left end for a closing line) and SecondSpot.
#include "computer/move.h"

#include <algorithm>

#include "computer/box_sides.h"
#include "computer/safety.h"
#include "game/state.h"
#include "platform/crt.h"

namespace {

constexpr std::uint8_t kVertical = 0;
constexpr std::uint8_t kHorizontal = 1;

void SetLine(Spot first, Spot second) {
  GameState& s = State();
  s.FirstSpot = first;
  s.SecondSpot = second;
}

Spot At(int letter, int number) { return {static_cast<std::uint8_t>(letter), static_cast<std::uint8_t>(number)}; }

bool ClosesBox(int otherSides) { return otherSides == 3; }

// Column by column from A: the column's vertical lines from the top, then the horizontal lines
// from it to the next column from the top.
bool TakeClosingLine() {
  const GameState& s = State();
  const int n = s.BoardSize;
  for (int l = 0; l <= n - 1; ++l) {
    for (int number = 1; number <= n - 1; ++number) {
      if (s.VerticalLines[l][number] != 0) continue;
      if (ClosesBox(SidesLeftOfVertical(s, l, number)) || ClosesBox(SidesRightOfVertical(s, l, number))) {
        SetLine(At(l, number), At(l, number + 1));
        return true;
      }
    }
    if (l > n - 2) break;
    for (int number = 1; number <= n; ++number) {
      if (s.HorizontalLines[l][number] != 0) continue;
      if (ClosesBox(SidesAboveHorizontal(s, l, number)) || ClosesBox(SidesBelowHorizontal(s, l, number))) {
        SetLine(At(l, number), At(l + 1, number));
        return true;
      }
    }
  }
  return false;
}

bool CandidateIsSafe(std::uint8_t orientation) {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  if (orientation == kVertical) {
    TestVerticalSafety(first, second);
  } else {
    TestHorizontalSafety(first, second);
  }
  return first + second == 2;
}

bool HasUndrawnLine(std::uint8_t orientation) {
  const GameState& s = State();
  const int n = s.BoardSize;
  if (orientation == kVertical) {
    for (int l = 0; l <= n - 1; ++l)
      for (int number = 1; number <= n - 1; ++number)
        if (s.VerticalLines[l][number] == 0) return true;
  } else {
    for (int l = 0; l <= n - 2; ++l)
      for (int number = 1; number <= n; ++number)
        if (s.HorizontalLines[l][number] == 0) return true;
  }
  return false;
}

// Every call reseeds from the clock, so the loop only meets a new candidate as the time of day
// moves on; with few safe lines left the computer takes visibly longer, as it is meant to.
void PlayRandomSafeLine(std::uint8_t orientation) {
  do {
    PickRandomLine(orientation);
  } while (!CandidateIsSafe(orientation));
}

// Any undrawn line. A coin naming an orientation whose lines are all drawn gives way to the other
// one at once, which has an undrawn line since a box is still open.
void PlayAnyLine() {
  Randomize();
  std::uint8_t orientation = Random(2) == 1 ? kHorizontal : kVertical;
  if (!HasUndrawnLine(orientation)) orientation = orientation == kVertical ? kHorizontal : kVertical;
  PickRandomLine(orientation);
}

}  // namespace

void ComputerMove() {
  if (TakeClosingLine()) return;
  // The scans' results only: the spots they leave are overwritten below.
  const bool safeVertical = FindSafeVertical();
  const bool safeHorizontal = FindSafeHorizontal();
  if (!safeVertical && !safeHorizontal) {
    PlayAnyLine();
    return;
  }
  std::uint8_t orientation = safeVertical ? kVertical : kHorizontal;
  if (safeVertical && safeHorizontal) {
    Randomize();
    orientation = Random(2) == 1 ? kHorizontal : kVertical;
  }
  PlayRandomSafeLine(orientation);
}

// One reseed per call; a line already on the board is drawn for again from the same sequence.
void PickRandomLine(std::uint8_t Orientation) {
  GameState& s = State();
  const int n = s.BoardSize;
  Randomize();
  for (;;) {
    const int a = Random(n);
    const int b = Random(n) + 1;
    const int d = Random(2);
    if (Orientation == kVertical) {
      // b is SecondSpot's row; FirstSpot is its neighbour in direction d, turned back at the edges.
      int other = d == 0 ? b - 1 : b + 1;
      if (other < 1) other = 2;
      if (other > n) other = n - 1;
      SetLine(At(a, other), At(a, b));
      if (s.VerticalLines[a][std::min(b, other)] == 0) return;
    } else {
      // a is FirstSpot's column; SecondSpot is its neighbour in direction d, turned back at the edges.
      int other = d == 0 ? a - 1 : a + 1;
      if (other < 0) other = 1;
      if (other > n - 1) other = n - 2;
      SetLine(At(a, b), At(other, b));
      if (s.HorizontalLines[std::min(a, other)][b] == 0) return;
    }
  }
}
