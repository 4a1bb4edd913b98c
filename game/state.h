// The one program-wide record of game data, read and written directly by every routine, and
// ClearLines, which empties the line grids before each game.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// A grid point: Letter is the 0-based column ("A" is 0), Number the 1-based row as typed.
struct Spot {
  std::uint8_t Letter = 0;
  std::uint8_t Number = 0;
};

// Indexed [Letter][Number]; HorizontalLines[L][N] is the line (L, N)–(L + 1, N) and
// VerticalLines[L][N] the line (L, N)–(L, N + 1).
using LineGrid = std::array<std::array<std::uint8_t, 10>, 10>;

struct GameState {
  // Indexed 1 to 4 (element 0 is unused): the scores of players 1 and 2, then their initials.
  std::array<std::uint8_t, 5> PlayerTally{};
  std::uint8_t BoardSize = 0;
  std::uint8_t BoardOffset = 0;
  std::uint8_t ForegroundColor = 0;
  std::uint8_t BackgroundColor = 0;
  std::uint8_t CurrentPlayer = 0;
  Spot FirstSpot{};
  Spot SecondSpot{};
  std::int16_t GraphDriver = 0;  // 0: detect
  std::int16_t GraphMode = 0;
  LineGrid HorizontalLines{};
  LineGrid VerticalLines{};
  char GameType = 0;  // '1' human by human, '2' human by computer
  // Indexed 1 and 2 (element 0 is unused).
  std::array<std::string, 3> PlayerNames{};
};

// The single instance, alive for the whole run.
GameState& State();
// Back to the all-zero state of program start (tests run many programs in one process).
void ResetGameState();

// The pixel at which a spot is drawn: one 40-pixel cell per spot, boards centred on (200, 240).
constexpr int kCellSize = 40;
constexpr int SpotX(int boardOffset, int letter) { return kCellSize * (boardOffset + letter + 1); }
constexpr int SpotY(int boardOffset, int number) { return kCellSize * (boardOffset + number + 1); }

void ClearLines(LineGrid& horizontalLines, LineGrid& verticalLines);
