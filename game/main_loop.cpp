// The main loop: the welcome screen once, then for every game the setup screen, the board, the
// turns until every box is taken, and the game-over screen with its Enter or Esc.
#include "game/main_loop.h"

#include <algorithm>
#include <utility>

#include "computer/move.h"
#include "game/scoring.h"
#include "game/state.h"
#include "game/validation.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "screens/board.h"
#include "screens/game_over.h"
#include "screens/setup.h"
#include "screens/spot_entry.h"
#include "screens/victory.h"
#include "screens/welcome.h"

namespace {

constexpr unsigned char kEnter = 13;
constexpr unsigned char kEsc = 27;

// Tested before each call, because calling an empty std::function throws.
std::function<void()> moveObserver;

// The bar wipes the previous prompt first, so the second prompt does not land on top of the first.
void ShowPrompt(const char* prompt) {
  GameState& s = State();
  SetFillStyle(SolidFill, s.BackgroundColor);
  Bar(390, 90, 530, 200);
  SetColor(s.ForegroundColor);
  SetTextStyle(DefaultFont, 0, 1);
  OutTextXY(390, 100, prompt);
}

// A refusal repeats both entries, so a valid first spot is asked for again too.
void ReadHumanLine() {
  GameState& s = State();
  do {
    ShowPrompt("Enter first spot:");
    ReadSpot(s.FirstSpot.Letter, s.FirstSpot.Number);
    ShowPrompt("Enter second spot:");
    ReadSpot(s.SecondSpot.Letter, s.SecondSpot.Number);
  } while (!ValidateLine(s.FirstSpot, s.SecondSpot));
}

// Relies on neighbouring spots: they differ in exactly one coordinate, so just one grid is marked.
// The smaller end is the index whichever was entered first: (2,4) to (2,3) sets
// VerticalLines[2][3].
void RecordLine() {
  GameState& s = State();
  const Spot& a = s.FirstSpot;
  const Spot& b = s.SecondSpot;
  if (a.Letter == b.Letter) s.VerticalLines[a.Letter][std::min(a.Number, b.Number)] = 1;
  if (a.Number == b.Number) s.HorizontalLines[std::min(a.Letter, b.Letter)][a.Number] = 1;
}

void DrawPlayedLine() {
  GameState& s = State();
  SetColor(s.ForegroundColor);
  Line(SpotX(s.BoardOffset, s.FirstSpot.Letter), SpotY(s.BoardOffset, s.FirstSpot.Number),
       SpotX(s.BoardOffset, s.SecondSpot.Letter), SpotY(s.BoardOffset, s.SecondSpot.Number));
}

void PlayBoxTones() {
  Sound(100);
  Delay(100);
  Sound(150);
  Delay(100);
  NoSound();
}

// BoardSize counts spots, one more than the boxes along a side: 5 spots give 4 * 4 = 16 boxes.
bool AllBoxesTaken() {
  const GameState& s = State();
  const int boxes = (s.BoardSize - 1) * (s.BoardSize - 1);
  return s.PlayerTally[1] + s.PlayerTally[2] == boxes;
}

void PlayTurns() {
  GameState& s = State();
  do {
    if (s.GameType == '2' && s.CurrentPlayer == 1) {
      ComputerMove();
    } else {
      ReadHumanLine();
    }
    // From here to the scoring, FirstSpot and SecondSpot must stay unchanged, as recording,
    // drawing and scoring all read the line from them.
    if (moveObserver) moveObserver();
    RecordLine();
    DrawPlayedLine();
    // Closing a box skips PassTurn, so the same player moves again.
    if (ScoreCompletedBoxes()) {
      PlayBoxTones();
    } else {
      PassTurn();
    }
  } while (!AllBoxesTaken());
}

// Returns when a new game is asked for; Esc ends the program.
void GameOver() {
  GameState& s = State();
  ShowGameOver();
  // A tie, or any game against the computer, goes straight to the key loop.
  if (s.PlayerTally[1] != s.PlayerTally[2] && s.GameType != '2') PlayVictoryAnimation();
  for (;;) {
    const unsigned char key = ReadKey();
    if (key == kEsc) Halt(0);
    if (key == kEnter) break;
  }
  // ClearLines empties only the grids, so the scores are zeroed here. With 16 points left over,
  // another 5-spot board would end after a first turn that closes nothing.
  s.PlayerTally[1] = 0;
  s.PlayerTally[2] = 0;
  PlayFanfare();
}

}  // namespace

void SetMoveObserver(std::function<void()> observer) { moveObserver = std::move(observer); }

void RunGame() {
  GameState& s = State();
  InitGraph(s.GraphDriver, s.GraphMode, "");
  ShowWelcomeScreen();
  for (;;) {
    RunSetupScreen(s.PlayerNames[1], s.PlayerNames[2], s.GameType);
    ClearLines(s.HorizontalLines, s.VerticalLines);
    DrawBoard();
    // PlayTurns leaves CurrentPlayer at whoever took the last box; a fixed value here gives every
    // game the same start.
    s.CurrentPlayer = 2;
    PassTurn();
    PlayTurns();
    GameOver();
  }
}
