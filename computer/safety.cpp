// The computer's judgement of single lines: whether drawing one would leave a box beside it with
// three or four sides, and scans of each orientation for a line that would not.
#include "computer/safety.h"

#include <algorithm>

#include "computer/box_sides.h"
#include "game/state.h"

namespace {

// A box beyond the edge cannot be handed over; a box with two other sides drawn gets its third
// from the candidate, so the next player closes it.
std::uint8_t BoxCheck(int otherSides) { return (otherSides == kNoBox || otherSides <= 1) ? 1 : 0; }

}  // namespace

void TestVerticalSafety(std::uint8_t& LeftSafe, std::uint8_t& RightSafe) {
  const GameState& s = State();
  const int letter = s.FirstSpot.Letter;
  const int upper = std::min(s.FirstSpot.Number, s.SecondSpot.Number);
  LeftSafe = 0;
  RightSafe = 0;
  LeftSafe = BoxCheck(SidesLeftOfVertical(s, letter, upper));
  RightSafe = BoxCheck(SidesRightOfVertical(s, letter, upper));
}

void TestHorizontalSafety(std::uint8_t& BelowSafe, std::uint8_t& AboveSafe) {
  const GameState& s = State();
  const int left = std::min(s.FirstSpot.Letter, s.SecondSpot.Letter);
  const int number = s.FirstSpot.Number;
  BelowSafe = 0;
  AboveSafe = 0;
  BelowSafe = BoxCheck(SidesBelowHorizontal(s, left, number));
  AboveSafe = BoxCheck(SidesAboveHorizontal(s, left, number));
}

bool FindSafeVertical() {
  GameState& s = State();
  const int n = s.BoardSize;
  for (int l = 0; l <= n - 1; ++l) {
    for (int number = 1; number <= n - 1; ++number) {
      s.FirstSpot = {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(number)};
      s.SecondSpot = {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(number + 1)};
      if (s.VerticalLines[l][number] != 0) continue;
      std::uint8_t leftSafe = 0;
      std::uint8_t rightSafe = 0;
      TestVerticalSafety(leftSafe, rightSafe);
      if (leftSafe + rightSafe == 2) return true;
    }
  }
  return false;
}

bool FindSafeHorizontal() {
  GameState& s = State();
  const int n = s.BoardSize;
  for (int l = 0; l <= n - 2; ++l) {
    for (int number = 1; number <= n; ++number) {
      s.FirstSpot = {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(number)};
      s.SecondSpot = {static_cast<std::uint8_t>(l + 1), static_cast<std::uint8_t>(number)};
      if (s.HorizontalLines[l][number] != 0) continue;
      std::uint8_t belowSafe = 0;
      std::uint8_t aboveSafe = 0;
      TestHorizontalSafety(belowSafe, aboveSafe);
      if (belowSafe + aboveSafe == 2) return true;
    }
  }
  return false;
}
