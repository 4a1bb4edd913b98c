// ScoreCompletedBoxes: the one or two boxes beside the line just recorded, each closed one getting
// the mover's initial and a point.
#include "game/scoring.h"

#include <algorithm>

#include "game/state.h"
#include "platform/crt.h"
#include "platform/graph.h"

namespace {

bool Drawn(std::uint8_t cell) { return cell != 0; }

// The box is named by its top-left spot. The initial sits two elements after the score, so player
// 1's is PlayerTally[3]. The text starts 13 pixels right of that spot: offset 1 and letter 0 give
// 93 against SpotX's 80.
void TakeBox(int letter, int number) {
  GameState& s = State();
  SetTextStyle(TriplexFont, 0, 4);
  OutTextXY(40 * (s.BoardOffset + letter) + 53, 40 * (s.BoardOffset + number + 1),
            CharToText(s.PlayerTally[s.CurrentPlayer + 2]));
  ++s.PlayerTally[s.CurrentPlayer];
}

}  // namespace

bool ScoreCompletedBoxes() {
  const GameState& s = State();
  const auto& h = s.HorizontalLines;
  const auto& v = s.VerticalLines;
  bool closed = false;
  // Both neighbours are tested separately, so one line can take two boxes and score two points.
  auto test = [&closed](bool allOtherSides, int letter, int number) {
    if (!allOtherSides) return;
    TakeBox(letter, number);
    closed = true;
  };

  if (s.FirstSpot.Letter == s.SecondSpot.Letter) {
    const int l = s.FirstSpot.Letter;
    const int m = std::min(s.FirstSpot.Number, s.SecondSpot.Number);
    // The edge check comes first because the grid reads are evaluated only when it holds; column 0
    // would otherwise read v[-1].
    if (l < s.BoardSize - 1) test(Drawn(v[l + 1][m]) && Drawn(h[l][m]) && Drawn(h[l][m + 1]), l, m);
    if (l > 0) test(Drawn(v[l - 1][m]) && Drawn(h[l - 1][m]) && Drawn(h[l - 1][m + 1]), l - 1, m);
  } else {
    const int k = std::min(s.FirstSpot.Letter, s.SecondSpot.Letter);
    const int n = s.FirstSpot.Number;
    // For (2,3) to (3,3) the box above has top-left (2,2).
    if (n > 1) test(Drawn(h[k][n - 1]) && Drawn(v[k][n - 1]) && Drawn(v[k + 1][n - 1]), k, n - 1);
    if (n < s.BoardSize) test(Drawn(h[k][n + 1]) && Drawn(v[k][n]) && Drawn(v[k + 1][n]), k, n);
  }
  return closed;
}
