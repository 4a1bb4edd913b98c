// The main loop's flow over whole games: who moves first, the victory animation only after a
// human-by-human game with a winner, Enter dealing a new game from the setup screen with the
// scores at 0 and the fanfare, and keys typed ahead read in order.
#include <gtest/gtest.h>

#include <sstream>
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

// 8 : 8. All horizontal lines, then the vertical lines of columns A, C and E (but E4-E5), leave
// player 2 to move: he takes column B (four double boxes), plays E4-E5, which closes nothing, and
// player 1 takes column D.
std::string TiedGame() {
  std::string script;
  for (int n = 1; n <= 5; ++n)
    for (char l = 'A'; l <= 'D'; ++l) script += MoveKeys(l, n, static_cast<char>(l + 1), n);
  for (char l : {'A', 'C', 'E'})
    for (int n = 1; n <= 4; ++n)
      if (!(l == 'E' && n == 4)) script += MoveKeys(l, n, l, n + 1);
  for (int n = 1; n <= 4; ++n) script += MoveKeys('B', n, 'B', n + 1);
  script += MoveKeys('E', 4, 'E', 5);
  for (int n = 1; n <= 4; ++n) script += MoveKeys('D', n, 'D', n + 1);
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

struct VictoryCase {
  const char* name;
  const char* setup;  // the keys from the welcome screen to the board
  std::string (*moves)();
  bool animation;
};
void PrintTo(const VictoryCase& c, std::ostream* out) { *out << c.name; }

class VictoryAfterTheGame : public MainLoopTest, public ::testing::WithParamInterface<VictoryCase> {};

// The animation clicks at 10000 Hz and 3000 Hz from its first frame: after the game-over screen,
// two seconds of them or of silence, then Esc.
TEST_P(VictoryAfterTheGame, OnlyAHumanByHumanGameWithAWinnerEndsInTheAnimation) {
  const std::string script = std::string(GetParam().setup) + GetParam().moves() + "wait 2000\nkey <Esc>\n";
  auto run = platform::headless::Run(script, RunGame);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(State().PlayerTally[1] + State().PlayerTally[2], 16) << "the game did not reach its end";
  EXPECT_EQ(CountHz(run.tones, 10000) > 0, GetParam().animation);
  EXPECT_EQ(CountHz(run.tones, 3000) > 0, GetParam().animation);
}

INSTANTIATE_TEST_SUITE_P(
    MainLoop, VictoryAfterTheGame,
    ::testing::Values(
        VictoryCase{"HumanByHumanWon16To0", "key 1\nkey 1\nkey 1\nkey Ann<Enter>\nkey Bob<Enter>\nkey 1\n", OneSidedGame,
                    true},
        VictoryCase{"HumanByHumanDrawn8To8", "key 1\nkey 1\nkey 1\nkey Ann<Enter>\nkey Bob<Enter>\nkey 1\n", TiedGame,
                    false},
        // The human tries every line in turn; a line the computer drew meanwhile is refused and the
        // next attempt ends the flash; attempts left at the end go to the game-over screen, which
        // ignores them.
        VictoryCase{"HumanByComputer", "key 1\nkey 1\nkey 2\nkey Eve<Enter>\nkey 1\n", OneSidedGame, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoxToneCase {
  const char* name;
  const char* moves;  // by the two players in turn, as long as no box is closed
  int pairs;          // the box tones heard: one pair for each line that closes one box or two
};
void PrintTo(const BoxToneCase& c, std::ostream* out) { *out << c.name; }

class BoxTones : public MainLoopTest, public ::testing::WithParamInterface<BoxToneCase> {};

// Every line that closes a box sounds 100 Hz for 100 ms, then 150 Hz for 100 ms, with no gap
// between them and silence after.
TEST_P(BoxTones, OneHundredThenOneHundredFiftyHertzEachForOneHundredMilliseconds) {
  std::string script = "key 1\nkey 1\nkey 1\nkey Ann<Enter>\nkey Bob<Enter>\nkey 1\n";
  std::istringstream moves(GetParam().moves);
  for (std::string move; moves >> move;) script += "key " + move + "\n";  // one at each prompt
  script += "key <Esc>\n";
  auto run = platform::headless::Run(script, RunGame);
  EXPECT_EQ(run.exitCode, 0);
  std::vector<Tone> box;
  for (const Tone& t : run.tones)
    if (t.hz < 400) box.push_back(t);  // the fanfares start at 400 Hz
  ASSERT_EQ(box.size(), static_cast<std::size_t>(2 * GetParam().pairs));
  for (std::size_t i = 0; i < box.size(); i += 2) {
    SCOPED_TRACE("pair " + std::to_string(i / 2 + 1));
    EXPECT_EQ(box[i].divisor, platform::kTimerHz / 100);
    EXPECT_EQ(box[i + 1].divisor, platform::kTimerHz / 150);
    EXPECT_EQ(box[i].endMicros - box[i].startMicros, 100'000u);
    EXPECT_EQ(box[i + 1].startMicros, box[i].endMicros);
    EXPECT_EQ(box[i + 1].endMicros - box[i + 1].startMicros, 100'000u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    MainLoop, BoxTones,
    ::testing::Values(
        // A1-B1, B1-B2 and A2-B2 are three sides of box A1.
        BoxToneCase{"NoBoxNoTone", "A1B1 B1B2 A2B2 C1D1", 0},
        BoxToneCase{"OneBox", "A1B1 B1B2 A2B2 A1A2", 1},
        // B1-C1 closes box B1, and its player goes on to close A1.
        BoxToneCase{"TwoBoxesInARow", "A1B1 B1B2 A2B2 B2C2 C1C2 B1C1 A1A2", 2},
        // Boxes A1 and B1 each lack only the side they share, B1-B2.
        BoxToneCase{"OneLineClosingTwoBoxes", "A1B1 A1A2 A2B2 B1C1 C1C2 B2C2 B1B2", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
