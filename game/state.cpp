// The single GameState and ClearLines.
#include "game/state.h"

namespace {
GameState theState;
}

GameState& State() { return theState; }

// Assigns into the same object, so references already obtained from State() stay valid.
void ResetGameState() { theState = GameState{}; }

void ClearLines(LineGrid& horizontalLines, LineGrid& verticalLines) {
  // Clears all cells, whatever the board size.
  for (auto& column : horizontalLines) column.fill(0);
  for (auto& column : verticalLines) column.fill(0);
}
