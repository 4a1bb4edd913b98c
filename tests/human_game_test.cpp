// Whole human-by-human 5 × 5 games through the real main loop on the headless runner: setup keys,
// refused lines on the way, double boxes, a passed turn between the two runs of boxes, the end
// test, the game-over screen and Esc; and the game of two players with accented initials.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/main_loop.h"
#include "game/state.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "tests/support/support.h"

namespace {

std::string Line(char l1, int n1, char l2, int n2) {
  return std::string("key ") + l1 + std::to_string(n1) + l2 + std::to_string(n2) + "\n";
}

// 8 : 8. All horizontal lines, then the vertical lines of columns A, C and E (but E4–E5), leave
// player 2 to move: player 2 takes column B (four double boxes), plays E4–E5, which closes
// nothing, and player 1 takes column D.
std::string TieGameScript() {
  std::string script =
      "key 1\n"           // ends the welcome screen and is the background key: blue
      "key 1\n"           // magenta
      "key 1\n"           // human by human
      "key Ann<Enter>\n"
      "key Bob<Enter>\n"
      "key 1\n"           // 5 x 5
      "shot board\n"
      "key A1C1\n"        // refused: not neighbours
      "key A1B1\n"
      "key B1A1\n"        // refused: drawn
      "key F\n"           // out of range
      "key B1C1\n";
  for (int n = 1; n <= 5; ++n)
    for (char l = 'A'; l <= 'D'; ++l)
      if (!(n == 1 && l <= 'B')) script += Line(l, n, static_cast<char>(l + 1), n);
  for (char l : {'A', 'C', 'E'})
    for (int n = 1; n <= 4; ++n)
      if (!(l == 'E' && n == 4)) script += Line(l, n, l, n + 1);
  script += "shot before-boxes\n";
  for (int n = 1; n <= 4; ++n) script += Line('B', n + 1, 'B', n);
  script += Line('E', 4, 'E', 5);
  for (int n = 1; n <= 4; ++n) script += Line('D', n, 'D', n + 1);
  script += "shot game-over\nkey x\nkey <Esc>\n";  // x is ignored at the game-over screen
  return script;
}

TEST(HumanGame, ATied5x5GameFromWelcomeToEsc) {
  ResetGameState();
  int moves = 0;
  SetMoveObserver([&] {
    const GameState& s = State();
    const Spot& a = s.FirstSpot;
    const Spot& b = s.SecondSpot;
    const auto cell = a.Letter == b.Letter ? s.VerticalLines[a.Letter][std::min(a.Number, b.Number)]
                                           : s.HorizontalLines[std::min(a.Letter, b.Letter)][a.Number];
    EXPECT_EQ(cell, 0) << "line recorded twice";
    ++moves;
  });
  auto run = platform::headless::Run(TieGameScript(), RunGame);
  SetMoveObserver(nullptr);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(moves, 40);  // the three refused attempts never reach the grid
  const GameState& s = State();
  EXPECT_EQ(s.PlayerTally[1], 8);
  EXPECT_EQ(s.PlayerTally[2], 8);
  EXPECT_EQ(s.PlayerTally[3], 'A');
  EXPECT_EQ(s.PlayerTally[4], 'B');
  for (int l = 0; l < 4; ++l)
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(s.HorizontalLines[l][n], 1);
  for (int l = 0; l < 5; ++l)
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(s.VerticalLines[l][n], 1);

  // Tones: three refusals, eight closing moves with their two tones each, nothing else.
  int errorTones = 0, boxTones = 0;
  for (const auto& tone : run.tones) {
    if (tone.hz == 220) ++errorTones;
    if (tone.hz == 100 || tone.hz == 150) ++boxTones;
  }
  EXPECT_EQ(errorTones, 3);
  EXPECT_EQ(boxTones, 2 * 8);  // columns B and D: four double boxes each; E4-E5 closes nothing

  ASSERT_EQ(run.shots.size(), 3u);
  std::filesystem::create_directories("shots");
  for (const auto& shot : run.shots) platform::headless::WritePng(shot.frame, "shots/human-game-" + shot.name + ".png");
}

// docs/pictures/initials.keys: Özil takes the boxes of columns A, C and D, Émile those of column B.
TEST(HumanGame, AccentedInitialsShowInTheirBoxesAndTheNamesOnTheGameOverScreen) {
  std::ifstream file(KORVANEL_SOURCE_DIR "/docs/pictures/initials.keys");
  std::ostringstream script;
  script << file.rdbuf();
  ResetGameState();
  const auto run = platform::headless::Run(script.str(), RunGame);

  EXPECT_EQ(run.exitCode, 0);
  const GameState& s = State();
  EXPECT_EQ(s.PlayerTally[1], 12);
  EXPECT_EQ(s.PlayerTally[2], 4);
  EXPECT_EQ(s.PlayerTally[3], 0x99);  // Ö
  EXPECT_EQ(s.PlayerTally[4], 0x90);  // É
  ASSERT_EQ(run.shots.size(), 4u);

  // Before the last line: every box but C4 and D4 holds an initial, in magenta, inside its edges
  // (and clear of the spots at its corners).
  const platform::Framebuffer& board = run.shots[1].frame;
  for (int letter = 0; letter < 4; ++letter) {
    for (int number = 1; number <= 4; ++number) {
      SCOPED_TRACE("box " + std::string(1, static_cast<char>('A' + letter)) + std::to_string(number));
      const testsupport::Rect interior{124 + 40 * letter, 124 + 40 * number, 156 + 40 * letter, 156 + 40 * number};
      const bool taken = !(number == 4 && letter >= 2);
      const int ink = testsupport::CountPixels(board, Magenta, interior);
      if (taken) {
        EXPECT_GT(ink, 60);
      } else {
        EXPECT_EQ(ink, 0);
      }
    }
  }
  // The accents: ink above the capital's top in each taken box, which a bare O or E lacks.
  for (int letter = 0; letter < 2; ++letter) {
    const testsupport::Rect above{124 + 40 * letter, 161, 156 + 40 * letter, 164};
    EXPECT_GT(testsupport::CountPixels(board, Magenta, above), 0) << "column " << letter;
  }

  // The game-over table: both names drawn in their rows, the winner first.
  const platform::Framebuffer& over = run.shots[3].frame;
  const auto first = testsupport::BoundingBox(over, White, {190, 200, 399, 219});
  const auto second = testsupport::BoundingBox(over, White, {190, 220, 399, 239});
  ASSERT_TRUE(first && second);
  EXPECT_LE(first->x1, 193);   // Ö starts the first row
  EXPECT_LE(second->x1, 193);  // É starts the second
  EXPECT_LE(first->y1, 202);   // the diaeresis, above the capitals' top at y = 203
  EXPECT_LE(second->y1, 222);  // the acute
}

}  // namespace
