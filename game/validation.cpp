// ValidateLine: the neighbour test and the repetition test, and the flashing refusal that tells
// the player why a line may not be drawn.
#include "game/validation.h"

#include <algorithm>
#include <cstdlib>

#include "platform/crt.h"
#include "platform/graph.h"
#include "screens/board.h"

namespace {

struct Refusal {
  const char* line1;
  const char* line2;
  const char* tag;
  int tagX;
};

constexpr Refusal kNotNeighbours{"Lines should be vertical or horizentical and be 1 unit!",
                                 "Enter First Spot again.", "<Invalid Line>", 415};
constexpr Refusal kRepeatedLine{"You are trying to draw a repeated line!", "Enter First Spot again.",
                                "<Drawn Line>", 420};

// Flashes at least once, until a key waits; the key is left for the next ReadSpot.
bool Refuse(const Refusal& refusal) {
  const GameState& s = State();
  do {
    ErrorFlashOn();
    SetColor(s.ForegroundColor);
    OutTextXY(10, 450, refusal.line1);
    OutTextXY(20, 465, refusal.line2);
    SetColor(0);
    OutTextXY(refusal.tagX, 175, refusal.tag);
    ErrorFlashOff();
  } while (!KeyPressed());
  SetFillStyle(SolidFill, s.BackgroundColor);
  Bar(10, 450, 600, 480);
  SetColor(s.ForegroundColor);
  return false;
}

}  // namespace

bool ValidateLine(const Spot& first, const Spot& second) {
  const GameState& s = State();
  const int dl = first.Letter - second.Letter;
  const int dn = first.Number - second.Number;
  const bool vertical = dl == 0 && std::abs(dn) == 1;
  const bool horizontal = dn == 0 && std::abs(dl) == 1;
  if (!vertical && !horizontal) return Refuse(kNotNeighbours);

  const bool drawn = vertical ? s.VerticalLines[first.Letter][std::min(first.Number, second.Number)] != 0
                              : s.HorizontalLines[std::min(first.Letter, second.Letter)][first.Number] != 0;
  if (drawn) return Refuse(kRepeatedLine);
  return true;
}
