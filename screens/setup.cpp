// The setup screen: before every game the players choose, key by key, the colours, the type of play,
// their names (and so their initials) and the size of the board.
#include "screens/setup.h"

#include <cstdint>
#include <initializer_list>
#include <string>

#include "game/state.h"
#include "platform/crt.h"
#include "platform/graph.h"

namespace {

constexpr unsigned char kEsc = 27;
constexpr std::size_t kMaxNameLength = 10;

constexpr std::uint8_t kBackgroundByKey[] = {Blue, Black, LightGray, White};
constexpr std::uint8_t kForegroundByKey[] = {Magenta, Cyan, LightBlue, Green};
constexpr std::uint8_t kBoardSizeByKey[] = {5, 7, 9};

constexpr char kNamePrompt[] = "After entering your name(1-10 characters),Press <ENTER>";

// Reads keys until one of '1' to `lastKey` arrives, draws it at (x, y) and returns it as 0-based.
// Esc ends the program; every other key is passed over without a trace.
int ReadChoice(char lastKey, int x, int y) {
  for (;;) {
    const unsigned char key = ReadKey();
    if (key == kEsc) Halt(0);
    if (key >= '1' && key <= static_cast<unsigned char>(lastKey)) {
      OutTextXY(x, y, CharToText(key));
      return key - '1';
    }
  }
}

// The prompt line at the top: a black bar over the old prompt, then the new one. The caller has
// the solid black fill in force.
void ReplacePrompt(int barX1, int barX2, int textX, const char* text) {
  Bar(barX1, 25, barX2, 50);
  OutTextXY(textX, 25, text);
}

void DrawSwatches() {
  Rectangle(60, 60, 120, 180);
  Rectangle(380, 60, 440, 180);
  for (int k = 1; k <= 3; ++k) {
    Line(60, 60 + 30 * k, 120, 60 + 30 * k);
    Line(380, 60 + 30 * k, 440, 60 + 30 * k);
    OutTextXY(40, 45 + 30 * k, Str(k));
    OutTextXY(360, 45 + 30 * k, Str(k));
  }
  OutTextXY(40, 165, "4");
  OutTextXY(360, 165, "4");

  // Row 2 of the background column stays black: that is the colour its key selects.
  struct Cell {
    int x, y, color;
  };
  for (const Cell& cell : {Cell{75, 75, Blue}, Cell{75, 135, LightGray}, Cell{75, 165, White},
                           Cell{395, 75, Magenta}, Cell{395, 105, Cyan}, Cell{395, 135, LightBlue},
                           Cell{395, 165, Green}}) {
    SetFillStyle(SolidFill, cell.color);
    FloodFill(cell.x, cell.y, White);
  }
}

void DrawFixedTexts() {
  OutTextXY(25, 10, "Esc=Exit");
  OutTextXY(110, 25, "Enter a number 1-4 for background color");
  OutTextXY(130, 120, "BackGround:");
  OutTextXY(450, 120, "ForeGround:");
  OutTextXY(30, 200, "TYPE OF PLAY>");
  OutTextXY(110, 220, "1.Human by Human");
  OutTextXY(110, 240, "2.Human by Computer");
}

// One name typed at text cell (25, row), echoed by the line input and cut to its first 10 characters.
std::string ReadName(int row) {
  std::string name;
  GotoXY(25, row);
  ReadLn(name, kMaxNameLength);
  return name;
}

struct Initials {
  unsigned char first;
  unsigned char second;
};

// Player 1 takes the first character of name 1. Player 2 takes the first character of name 2 that
// differs from it, compared as typed, so "ann" and "Anna" both play as "A". A player whose name
// offers no such character plays as his number: "1" for an empty name 1; "2" when name 2 is empty
// or made only of name 1's first character, or "1" when player 1 already plays as "2" (name 1
// "2abc"), since the initial is the only record of who took a box. An empty name 1 is compared
// as that "1".
Initials ChooseInitials(const std::string& first, const std::string& second) {
  const unsigned char lead = first.empty() ? '1' : static_cast<unsigned char>(first.front());
  const unsigned char firstInitial = UpCase(lead);
  unsigned char other = firstInitial == '2' ? '1' : '2';
  for (const char ch : second) {
    if (static_cast<unsigned char>(ch) != lead) {
      other = UpCase(static_cast<unsigned char>(ch));
      break;
    }
  }
  return {firstInitial, other};
}

void DrawWillPlayAs(int y, const std::string& name, unsigned char initial) {
  OutTextXY(30, y, name);
  OutTextXY(130, y, "Will Play As");
  OutTextXY(270, y, CharToText(initial));
}

}  // namespace

void RunSetupScreen(std::string& name1, std::string& name2, char& gameType) {
  GameState& s = State();
  InitGraph(s.GraphDriver, s.GraphMode, "");
  DrawSwatches();
  DrawFixedTexts();

  const int background = ReadChoice('4', 220, 120);
  SetFillStyle(SolidFill, Black);  // clears the prompt line from here on
  ReplacePrompt(110, 420, 110, "Enter a number 1-4 for spots and texts");
  s.BackgroundColor = kBackgroundByKey[background];

  const int foreground = ReadChoice('4', 540, 120);
  ReplacePrompt(110, 420, 110, "Enter a number 1-2 for type of the Game");
  s.ForegroundColor = kForegroundByKey[foreground];

  gameType = static_cast<char>('1' + ReadChoice('2', 150, 200));

  std::string first;
  OutTextXY(30, 285, "Enter your FirstNames>");
  if (gameType == '1') {
    OutTextXY(110, 308, "Player<1>:");
    ReplacePrompt(110, 420, 70, kNamePrompt);
    first = ReadName(20);
  } else {
    OutTextXY(110, 308, "Player<1>: Computer");
    first = "computer";
  }
  OutTextXY(110, 326, "Player<2>:");
  ReplacePrompt(110, 420, 70, kNamePrompt);
  const std::string second = ReadName(21);

  const Initials initials = ChooseInitials(first, second);
  DrawWillPlayAs(370, first, initials.first);
  DrawWillPlayAs(390, second, initials.second);
  s.PlayerTally[3] = initials.first;
  s.PlayerTally[4] = initials.second;
  name1 = first;
  name2 = second;

  ReplacePrompt(70, 520, 110, "Enter a number 1-3 for number of Spots");
  OutTextXY(380, 285, "Size of \"KORVANEL\" box>");
  OutTextXY(420, 305, "1.5x5");
  OutTextXY(420, 325, "2.7x7");
  OutTextXY(420, 345, "3.9x9");
  s.BoardSize = kBoardSizeByKey[ReadChoice('3', 580, 285)];
}
