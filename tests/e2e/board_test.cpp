// The human-by-computer driver's view of the board: the lines it reads off a frame the game really
// drew (initials and all), and the order it gives a turn's lines for the replay.
#include <gtest/gtest.h>

#include <string>

#include "game/main_loop.h"
#include "platform/headless/headless.h"
#include "tests/e2e/board.h"
#include "tests/e2e/unscale.h"

namespace e2e {
namespace {

Image ToImage(const platform::Framebuffer& frame) {
  Image image(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const platform::Rgb shown = frame.Shown(x, y);
      image.At(x, y) = Pixel{shown.r, shown.g, shown.b};
    }
  return image;
}

Line H(int letter, int number) { return {true, letter, number}; }
Line V(int letter, int number) { return {false, letter, number}; }

struct ReadCase {
  const char* name;
  char background;  // the setup's keys
  char foreground;
  int size;
  std::vector<Line> lines;
};

const ReadCase kReadCases[] = {
    // A1B1, A2B2, A1A2, B1B2: the last closes box A1, whose initial sits inside it.
    {"GreenOnBlue5x5", '1', '4', 5, {H(0, 1), H(0, 2), V(0, 1), V(1, 1), H(3, 5), V(4, 4)}},
    {"LightBlueOnWhite7x7", '4', '3', 7, {H(5, 7), V(6, 6), H(5, 6), V(5, 6), H(2, 3), V(0, 1)}},
    {"GreenOnGrey9x9", '3', '4', 9, {H(7, 9), V(8, 8), H(0, 1), V(0, 1), H(0, 2), V(1, 1), H(4, 5)}},
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class BoardRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BoardRead, FindsExactlyTheLinesTheGameDrew) {
  const ReadCase& c = GetParam();
  // The key that ends the welcome screen is the background key.
  std::string script = std::string("key ") + c.background + "\nkey " + c.foreground +
                       "\nkey 1\nkey Ann<Enter>\nkey Bob<Enter>\nkey " +
                       std::to_string(c.size == 5   ? 1
                                      : c.size == 7 ? 2
                                                    : 3) +
                       "\n";
  Board expected(c.size);
  for (const Line& line : c.lines) {
    script += "key " + Keys(line) + "\n";
    expected.Draw(line);
  }
  script += "shot board\nkey <Esc>\n";
  const auto run = platform::headless::Run(script, RunGame);
  ASSERT_EQ(run.shots.size(), 1u);
  const Board read = Board::Read(ToImage(run.shots[0].frame), c.size);
  EXPECT_EQ(read.Drawn(), expected.Drawn());
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OrderCase {
  const char* name;
  std::vector<Line> before;  // on the board already
  std::vector<Line> turn;    // drawn in the turn, in any order
  bool gameEnds;
  bool possible;
  std::vector<Line> order;  // when possible
};

// On 3 x 3 spots: box A1 has H(0,1), H(0,2), V(0,1), V(1,1); box B1 H(1,1), H(1,2), V(1,1), V(2,1).
const OrderCase kOrderCases[] = {
    {"OneLineThatClosesNothing", {}, {H(0, 1)}, false, true, {H(0, 1)}},
    {"ClosersFirstThenThePassingLine",
     {H(0, 1), H(0, 2), V(0, 1)},
     {H(1, 3), V(1, 1)},
     false,
     true,
     {V(1, 1), H(1, 3)}},
    {"AChainOfBoxesInTheOrderTheyClose",
     {H(0, 1), H(0, 2), V(0, 1), H(1, 1), H(1, 2)},
     {V(2, 1), V(1, 1), H(0, 3)},
     false,
     true,
     {V(1, 1), V(2, 1), H(0, 3)}},
    {"TwoLinesThatCloseNothingAreTwoTurns", {}, {H(0, 1), H(1, 3)}, false, false, {}},
    {"ATurnThatEndsOnABoxMustEndTheGame", {H(0, 1), H(0, 2), V(0, 1)}, {V(1, 1)}, false, false, {}},
    {"TheLastTurnOfTheGameClosesOnly",
     {H(0, 1), H(0, 2), H(1, 1), H(1, 2), H(0, 3), H(1, 3), V(0, 1), V(0, 2), V(2, 1), V(2, 2), V(1, 2)},
     {V(1, 1)},
     true,
     true,
     {V(1, 1)}},
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class TurnOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TurnOrderTest, ClosersFirstAndOnlyOneThatClosesNothing) {
  const OrderCase& c = GetParam();
  Board board(3);
  for (const Line& line : c.before) board.Draw(line);
  const auto order = TurnOrder(board, std::set<Line>(c.turn.begin(), c.turn.end()), c.gameEnds);
  ASSERT_EQ(order.has_value(), c.possible);
  if (order) {
    EXPECT_EQ(*order, c.order);
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
