// The main loop's flow over whole games: who moves first, the victory animation only after a
// human-by-human game with a winner, Enter dealing a new game from the setup screen with the
// scores at 0 and the fanfare, and keys typed ahead read in order.
#include <gtest/gtest.h>

#include <string>

#include "game/main_loop.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "tests/support/support.h"

namespace {

using platform::headless::Tone;

std::string MoveKeys(char l1, int n1, char l2, int n2) {
  return std::string("key ") + l1 + std::to_string(n1) + l2 + std::to_string(n2) + "\n";
}

// Player 1 takes all 16 boxes: every horizontal line, column A, then column B closes box after box.
std::string OneSidedGame() {
  std::string script;
  for (int n = 1; n <= 5; ++n)
    for (char l = 'A'; l <= 'D'; ++l) script += MoveKeys(l, n, static_cast<char>(l + 1), n);
  for (char l = 'A'; l <= 'E'; ++l)
    for (int n = 1; n <= 4; ++n) script += MoveKeys(l, n, l, n + 1);
  return script;
}

int CountHz(const std::vector<Tone>& tones, std::uint32_t hz) {
  int count = 0;
  for (const auto& t : tones) count += t.divisor == platform::kTimerHz / hz;
  return count;
}

class MainLoopTest : public testsupport::GameStateTest {
 protected:
  void TearDown() override { SetMoveObserver(nullptr); }
};

TEST_F(MainLoopTest, EnterAfterTheVictoryDealsANewGameFromSetup) {
  const std::string script = "key 1\nkey 1\nkey 1\nkey Ann<Enter>\nkey Bob<Enter>\nkey 1\n" + OneSidedGame() +
                             "wait 2000\nkey <Enter>\n"  // typed during the victory animation
                             "shot setup-again\n"
                             "key 2\nkey <Esc>\n";      // second setup: one step, then quit
  std::uint8_t scoreAtEnd[3] = {};
  SetMoveObserver([&] {
    scoreAtEnd[1] = State().PlayerTally[1];
    scoreAtEnd[2] = State().PlayerTally[2];
  });
  auto run = platform::headless::Run(script, RunGame);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(scoreAtEnd[1], 15);  // before the last move was scored
  EXPECT_EQ(scoreAtEnd[2], 0);
  EXPECT_EQ(State().PlayerTally[1], 0);
  EXPECT_EQ(State().PlayerTally[2], 0);
  // Two fanfares on the welcome screen and one for the new game; the welcome screen is not shown
  // again. The animation clicked while it ran.
  EXPECT_EQ(CountHz(run.tones, 400), 3);
  EXPECT_EQ(CountHz(run.tones, 6000), 3);
  EXPECT_GT(CountHz(run.tones, 10000), 0);
  EXPECT_EQ(CountHz(run.tones, 10000), CountHz(run.tones, 3000));
  // The second setup screen stands, with the background step's echo.
  ASSERT_EQ(run.shots.size(), 1u);
  EXPECT_GT(testsupport::CountPixels(run.finalFrame, 15, {220, 120, 227, 127}), 0);
}

TEST_F(MainLoopTest, TheComputerMovesFirstWithoutAPrompt) {
  int computerMoves = 0;
  int humanMoves = 0;
  bool promptSeenBeforeFirstMove = true;
  SetMoveObserver([&] {
    const GameState& s = State();
    if (computerMoves + humanMoves == 0)
      promptSeenBeforeFirstMove = testsupport::CountPixels(platform::Screen(), s.ForegroundColor, {390, 90, 530, 200}) > 0;
    (s.CurrentPlayer == 1 ? computerMoves : humanMoves) += 1;
  });
  // Human by computer on 5 x 5; the human's first attempt ends the run at its prompt.
  auto run = platform::headless::Run("key 2\nkey 3\nkey 2\nkey Eve<Enter>\nkey 1\n", RunGame);
  EXPECT_EQ(run.exitCode, platform::headless::kScriptRanOut);
  EXPECT_FALSE(promptSeenBeforeFirstMove);
  EXPECT_GE(computerMoves, 1);
  EXPECT_EQ(humanMoves, 0);
  EXPECT_EQ(State().PlayerNames[1], "computer");
}

TEST_F(MainLoopTest, AtTheGameOverScreenOnlyEnterAndEscCount) {
  const std::string script = "key 1\nkey 1\nkey 1\nkey Ann<Enter>\nkey Bob<Enter>\nkey 1\n" + OneSidedGame() +
                             "key x\nkey <Space>\nkey 1\nkey <F1>\nkey <Esc>\n";
  auto run = platform::headless::Run(script, RunGame);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(State().PlayerTally[1], 16);  // Esc leaves the scores as they were
  EXPECT_EQ(CountHz(run.tones, 400), 2);   // no new game was dealt
}

}  // namespace
