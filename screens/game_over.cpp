// The game-over screen: a patterned panel with the two players listed by score and the keys that
// the main loop accepts next. It only draws; it reads no key.
#include "screens/game_over.h"

#include "game/state.h"
#include "platform/crt.h"
#include "platform/graph.h"

namespace {

void DrawRow(int y, int player) {
  const GameState& s = State();
  OutTextXY(190, y, s.PlayerNames[static_cast<std::size_t>(player)]);
  OutTextXY(400, y, Str(s.PlayerTally[static_cast<std::size_t>(player)]));
}

}  // namespace

void ShowGameOver() {
  GameState& s = State();
  InitGraph(s.GraphDriver, s.GraphMode, "");
  SetFillStyle(InterleaveFill, Blue);
  Bar(160, 140, 480, 310);

  // Every text stays in the white that InitGraph restores.
  SetTextStyle(DefaultFont, 0, 1);
  OutTextXY(245, 150, "*** GAME OVER ***");
  OutTextXY(170, 290, "Enter=Deal");
  OutTextXY(180, 300, "Esc=Quit");

  SetTextStyle(TriplexFont, 0, 4);
  OutTextXY(180, 160, "PLAYER");
  OutTextXY(360, 160, "SCORE");

  // Player 2 heads the table unless player 1 scored more, so a drawn game lists player 2 first.
  const int leader = s.PlayerTally[1] > s.PlayerTally[2] ? 1 : 2;
  SetTextStyle(SmallFont, 0, 6);
  DrawRow(200, leader);
  DrawRow(220, 3 - leader);
}
