// The board screen: DrawBoard builds it once per game; PassTurn and DrawTurnFigure show whose turn
// it is; ErrorFlashOn and ErrorFlashOff are the two halves of the red, beeping status bar.
//
// Nothing here is repainted from the game state: whatever goes is drawn over in the background
// colour, so the erasing draws below mirror the drawing ones exactly.
#include "screens/board.h"

#include "game/state.h"
#include "platform/crt.h"
#include "platform/graph.h"

namespace {

void DrawLoweredArms() {
  Line(500, 330, 480, 360);
  Line(500, 330, 520, 360);
}

void DrawRaisedArms() {
  Line(500, 330, 470, 320);
  Line(500, 330, 530, 320);
}

// The name's shift is half of what it lacks of 10 characters, counted in pixels.
void DrawPlayerName(const std::string& name) {
  SetTextStyle(DefaultFont, 0, 1);
  const int length = static_cast<int>(name.size());
  OutTextXY(480 + (10 - length) / 2, 250, name);
}

}  // namespace

void DrawBoard() {
  GameState& s = State();
  s.BoardOffset = s.BoardSize == 5 ? 2 : s.BoardSize == 7 ? 1 : 0;
  InitGraph(s.GraphDriver, s.GraphMode, "");
  SetBkColor(s.BackgroundColor);
  SetColor(s.ForegroundColor);
  OutTextXY(25, 10, "Esc=Exit");

  const int first = s.BoardOffset;
  const int last = s.BoardOffset + s.BoardSize - 1;
  for (int c = first; c <= last; ++c) {
    for (int r = first; r <= last; ++r) {
      Circle(40 * c + 40, 40 * r + 80, 2);
      SetFillStyle(SolidFill, s.ForegroundColor);
      FloodFill(40 * c + 40, 40 * r + 80, s.ForegroundColor);
    }
  }

  for (int k = 0; k < s.BoardSize; ++k) {
    OutTextXY(40 * s.BoardOffset + 40 * k + 40, 40 * s.BoardOffset + 45, CharToText(static_cast<unsigned char>(65 + k)));
    OutTextXY(40 * s.BoardOffset + 5, 40 * s.BoardOffset + 40 * k + 78, CharToText(static_cast<unsigned char>(49 + k)));
  }
}

void PassTurn() {
  GameState& s = State();
  SetFillStyle(SolidFill, s.BackgroundColor);
  Bar(480, 250, 600, 260);
  if (s.CurrentPlayer == 2) {
    SetColor(s.BackgroundColor);
    DrawRaisedArms();
    s.CurrentPlayer = 1;
    SetColor(s.ForegroundColor);
    DrawTurnFigure();
    DrawLoweredArms();
    DrawPlayerName(s.PlayerNames[1]);
  } else {
    s.CurrentPlayer = 2;
    SetColor(s.BackgroundColor);
    DrawTurnFigure();
    DrawLoweredArms();
    SetColor(s.ForegroundColor);
    DrawPlayerName(s.PlayerNames[2]);
    DrawTurnFigure();
    DrawRaisedArms();
  }
}

void DrawTurnFigure() {
  Circle(500, 300, 20);       // head
  Circle(500, 300, 3);        // nose
  Arc(500, 300, 200, 350, 15);  // smile
  Circle(495, 290, 2);        // eyes
  Circle(505, 290, 2);
  Line(500, 320, 500, 360);   // body
  Line(500, 360, 480, 400);   // legs
  Line(500, 360, 520, 400);
}

void ErrorFlashOn() {
  SetFillStyle(SolidFill, Red);
  Bar(390, 170, 550, 190);
  SetColor(0);
  Sound(220);
  Delay(200);
}

void ErrorFlashOff() {
  NoSound();
  Delay(300);
  SetFillStyle(SolidFill, 0);
  Bar(390, 170, 550, 190);
  Delay(300);
}
