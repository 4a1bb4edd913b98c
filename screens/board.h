// The board screen: the grid of spots with its labels, the turn indicator, and the error flash.
#pragma once

void DrawBoard();
void PassTurn();
void DrawTurnFigure();
// The two halves of the error flash; callers draw their words between them and repeat the pair
// until a key waits.
void ErrorFlashOn();
void ErrorFlashOff();
