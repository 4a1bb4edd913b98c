// The game-over screen: the order of the two rows, the scores as plain digits, the fixed texts and
// the panel, and that it leaves a waiting key unread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state.h"
#include "platform/crt.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "screens/game_over.h"
#include "tests/support/text_mask.h"

namespace {

namespace headless = platform::headless;
using platform::headless::RunResult;
using text_mask::Bitmap;
using text_mask::Mismatches;
using text_mask::PlacedText;

constexpr platform::TextStyle kTriplex4{1, 0, 4};
constexpr platform::TextStyle kSmall6{2, 0, 6};

struct TableCase {
  const char* label;
  const char* name1;
  const char* name2;
  int score1;
  int score2;
  // The rows expected, top to bottom.
  const char* firstName;
  const char* firstScore;
  const char* secondName;
  const char* secondScore;
};

const TableCase kTableCases[] = {
    {"player 1 won", "Ann", "Bob", 10, 6, "Ann", "10", "Bob", "6"},
    {"player 2 won", "Ann", "Bob", 3, 13, "Bob", "13", "Ann", "3"},
    {"a tie lists player 2 first", "Ann", "Bob", 8, 8, "Bob", "8", "Ann", "8"},
    {"the computer won", "computer", "Zed", 20, 16, "computer", "20", "Zed", "16"},
    {"a tie against the computer lists the human first", "computer", "Zed", 18, 18, "Zed", "18", "computer", "18"},
    {"a score of 0", "Ann", "Bob", 16, 0, "Ann", "16", "Bob", "0"},
    {"all 64 boxes of the 9 x 9 board", "Ann", "Bob", 0, 64, "Bob", "64", "Ann", "0"},
    {"an empty name leaves its column blank", "", "Bob", 2, 14, "Bob", "14", "", "2"},
};

RunResult ShowFor(const TableCase& c) {
  ResetGameState();
  GameState& s = State();
  s.PlayerNames[1] = c.name1;
  s.PlayerNames[2] = c.name2;
  s.PlayerTally[1] = static_cast<std::uint8_t>(c.score1);
  s.PlayerTally[2] = static_cast<std::uint8_t>(c.score2);
  return headless::Run("", [] {
    // Another screen was standing before: the game-over screen starts from a fresh one.
    GameState& state = State();
    InitGraph(state.GraphDriver, state.GraphMode, "");
    SetFillStyle(SolidFill, Red);
    Bar(0, 0, 639, 479);
    ShowGameOver();
  });
}

// Every white pixel of the screen belongs to one of its texts; nothing else is white.
TEST(GameOverScreen, TextsAndRowOrder) {
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.label);
    const RunResult r = ShowFor(c);
    ASSERT_EQ(r.exitCode, 0);
    const std::vector<PlacedText> texts = {
        {Bitmap(), 245, 150, "*** GAME OVER ***"},
        {Bitmap(), 170, 290, "Enter=Deal"},
        {Bitmap(), 180, 300, "Esc=Quit"},
        {kTriplex4, 180, 160, "PLAYER"},
        {kTriplex4, 360, 160, "SCORE"},
        {kSmall6, 190, 200, c.firstName},
        {kSmall6, 400, 200, c.firstScore},
        {kSmall6, 190, 220, c.secondName},
        {kSmall6, 400, 220, c.secondScore},
    };
    EXPECT_EQ(Mismatches(r.finalFrame, White, texts, {0, 0, 639, 479}), 0);
  }
}

// The panel is pattern 9 in blue over black, from (160, 140) to (480, 310); the rest is black but
// for the texts, which the test above checks.
TEST(GameOverScreen, PatternedPanelOnAFreshScreen) {
  const RunResult r = ShowFor(kTableCases[0]);
  const platform::Framebuffer& f = r.finalFrame;
  int blue = 0;
  int black = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const int pixel = f.At(x, y);
      const bool inPanel = x >= 160 && x <= 480 && y >= 140 && y <= 310;
      if (pixel == White) continue;
      if (!inPanel) {
        ASSERT_EQ(pixel, Black) << "at (" << x << ", " << y << ")";
      } else {
        ASSERT_TRUE(pixel == Blue || pixel == Black) << "at (" << x << ", " << y << ")";
        (pixel == Blue ? blue : black) += 1;
      }
    }
  }
  // A pattern, not a solid bar: both colours show, and so do its four edges, both corners included.
  EXPECT_GT(blue, 1000);
  EXPECT_GT(black, 1000);
  using testsupport::CountPixels;
  EXPECT_GT(CountPixels(f, Blue, {160, 140, 160, 310}), 0);
  EXPECT_GT(CountPixels(f, Blue, {480, 140, 480, 310}), 0);
  EXPECT_GT(CountPixels(f, Blue, {160, 140, 480, 140}), 0);
  EXPECT_GT(CountPixels(f, Blue, {160, 310, 480, 310}), 0);
}

TEST(GameOverScreen, LeavesAWaitingKeyUnread) {
  ResetGameState();
  bool stillWaiting = false;
  const RunResult r = headless::Run("", [&stillWaiting] {
    GameState& s = State();
    InitGraph(s.GraphDriver, s.GraphMode, "");
    platform::Keyboard().Push({'x', 45});
    ShowGameOver();
    stillWaiting = KeyPressed() && ReadKey() == 'x';
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(stillWaiting);
}

}  // namespace
