// The board as a lane that plays against the computer sees it: the lines it reads off a frame the
// game really drew (initials and all).
#include <gtest/gtest.h>

#include <string>

#include "game/main_loop.h"
#include "platform/headless/headless.h"
#include "tests/judge/board.h"
#include "tests/judge/unscale.h"

namespace judge {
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

}  // namespace
}  // namespace judge
