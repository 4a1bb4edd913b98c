// Line validation and box scoring: which lines are refused and with which message, which boxes a
// line closes, whose score rises and where the initials go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scoring.h"
#include "game/state.h"
#include "game/validation.h"
#include "platform/crt.h"
#include "platform/fonts/fonts.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screens/board.h"

namespace {

Spot At(const char* name) { return Spot{static_cast<std::uint8_t>(name[0] - 'A'), static_cast<std::uint8_t>(name[1] - '0')}; }

void Record(const Spot& a, const Spot& b) {
  GameState& s = State();
  if (a.Letter == b.Letter) s.VerticalLines[a.Letter][std::min(a.Number, b.Number)] = 1;
  if (a.Number == b.Number) s.HorizontalLines[std::min(a.Letter, b.Letter)][a.Number] = 1;
}

// Each name is two spots, "B3B4".
void RecordAll(const std::vector<std::string>& lines) {
  for (const auto& line : lines) Record(At(line.c_str()), At(line.c_str() + 2));
}

void StartBoard(int size) {
  ResetGameState();
  GameState& s = State();
  s.BoardSize = static_cast<std::uint8_t>(size);
  s.BackgroundColor = Blue;
  s.ForegroundColor = Magenta;
  s.PlayerTally[3] = 'A';
  s.PlayerTally[4] = 'B';
  s.PlayerNames[1] = "Ann";
  s.PlayerNames[2] = "Bob";
}

// What one text looks like on its own, to compare with a region of the screen.
platform::Framebuffer TextAlone(int x, int y, const std::string& text, int color, platform::TextStyle style = {}) {
  platform::Framebuffer fb;
  platform::fonts::DrawText(fb, style, x, y, text, color);
  return fb;
}

bool SamePixelsOfColor(const platform::Framebuffer& screen, const platform::Framebuffer& expected, int color,
                       int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if ((screen.At(x, y) == color) != (expected.At(x, y) == color)) return false;
  return true;
}

enum class Verdict { Accepted, NotNeighbours, Repeated };

struct ValidationCase {
  const char* first;
  const char* second;
  Verdict verdict;
};

const ValidationCase kValidationCases[] = {
    {"B3", "B3", Verdict::NotNeighbours},  // the same spot twice is no line
    {"B3", "C4", Verdict::NotNeighbours},  // diagonal
    {"A1", "C1", Verdict::NotNeighbours},  // two apart in a row
    {"C1", "C3", Verdict::NotNeighbours},  // two apart in a column
    {"A1", "E5", Verdict::NotNeighbours},
    {"B3", "C3", Verdict::Accepted},
    {"C3", "B3", Verdict::Accepted},
    {"B2", "B3", Verdict::Accepted},
    {"B3", "B2", Verdict::Accepted},
    {"B3", "B4", Verdict::Repeated},  // drawn below
    {"B4", "B3", Verdict::Repeated},
    {"D5", "E5", Verdict::Repeated},
    {"E5", "D5", Verdict::Repeated},
};

TEST(ValidateLine, RefusesWithItsMessageAndAcceptsTheRest) {
  for (const auto& c : kValidationCases) {
    SCOPED_TRACE(std::string(c.first) + "-" + c.second);
    bool result = true;
    auto run = platform::headless::Run("wait 300\nshot tag\nkey x\n", [&] {
      StartBoard(5);
      RecordAll({"B3B4", "D5E5"});
      DrawBoard();
      SetTextStyle(DefaultFont, 0, 1);
      result = ValidateLine(At(c.first), At(c.second));
      // The key that ended a refusal is left for the next prompt.
      if (!result) {
        EXPECT_EQ(ReadKey(), 'x');
      }
    });
    EXPECT_EQ(result, c.verdict == Verdict::Accepted);
    if (c.verdict == Verdict::Accepted) {
      EXPECT_TRUE(run.tones.empty());
      continue;
    }
    ASSERT_EQ(run.shots.size(), 1u);
    const auto& shot = run.shots[0].frame;
    const bool neighbours = c.verdict == Verdict::Repeated;
    const char* line1 = neighbours ? "You are trying to draw a repeated line!"
                                   : "Lines should be vertical or horizentical and be 1 unit!";
    EXPECT_TRUE(SamePixelsOfColor(shot, TextAlone(10, 450, line1, Magenta), Magenta, 0, 448, 639, 462));
    EXPECT_TRUE(SamePixelsOfColor(shot, TextAlone(20, 465, "Enter First Spot again.", Magenta), Magenta, 0, 463, 639, 479));
    // The tag is written in colour 0 on the red bar, so it shows as the bar's holes.
    platform::Framebuffer expectedBar;
    for (int y = 170; y <= 190; ++y)
      for (int x = 390; x <= 550; ++x) expectedBar.Set(x, y, Red);
    platform::fonts::DrawText(expectedBar, {}, neighbours ? 420 : 415, 175, neighbours ? "<Drawn Line>" : "<Invalid Line>", 0);
    EXPECT_TRUE(SamePixelsOfColor(shot, expectedBar, Red, 390, 170, 550, 190));
    // One full cycle with its 220 Hz tone, then the message area is the background colour again.
    ASSERT_EQ(run.tones.size(), 1u);
    EXPECT_EQ(run.tones[0].hz, 220);
    EXPECT_EQ(run.tones[0].endMicros - run.tones[0].startMicros, 200'000u);
    for (int y = 450; y <= 479; ++y)
      for (int x = 10; x <= 600; ++x) ASSERT_EQ(run.finalFrame.At(x, y), Blue) << x << "," << y;
    EXPECT_EQ(run.finalFrame.color, Magenta);
  }
}

TEST(ValidateLine, IsSymmetricInItsTwoSpots) {
  std::vector<Spot> spots;
  for (std::uint8_t l = 0; l < 5; ++l)
    for (std::uint8_t n = 1; n <= 5; ++n) spots.push_back({l, n});
  platform::headless::Run("key x\n", [&] {
    StartBoard(5);
    RecordAll({"A1B1", "B3B4", "E4E5", "C2D2"});
    DrawBoard();
    for (const Spot& a : spots)
      for (const Spot& b : spots) {
        const bool forward = ValidateLine(a, b);
        ASSERT_EQ(forward, ValidateLine(b, a)) << int(a.Letter) << int(a.Number) << "-" << int(b.Letter) << int(b.Number);
      }
  });
}

TEST(ValidateLine, AKeyAlreadyWaitingEndsTheFlashAfterOneCycle) {
  auto run = platform::headless::Run("key x\n", [] {
    StartBoard(5);
    DrawBoard();
    KeyPressed();  // the script's key arrives at this first look
    const auto start = platform::CurrentBackend().NowMicros();
    EXPECT_FALSE(ValidateLine(At("A1"), At("A1")));
    EXPECT_EQ(platform::CurrentBackend().NowMicros() - start, 800'000u);
    EXPECT_EQ(ReadKey(), 'x');
  });
  EXPECT_EQ(run.tones.size(), 1u);
}

struct ScoringCase {
  const char* name;
  int size;
  std::vector<std::string> drawn;  // drawn before the move, whoever drew them
  const char* line;                // the move, recorded before scoring
  int mover;
  bool closes;
  int moverGain;
  std::vector<std::pair<int, int>> initialsAt;  // top-left of each initial, in drawing order
};

const ScoringCase kScoringCases[] = {
    {"nothing closed", 5, {"A1B1", "A2B2"}, "A1A2", 1, false, 0, {}},
    {"left edge line, box to its right", 5, {"A1B1", "A2B2", "B1B2"}, "A1A2", 1, true, 1, {{133, 160}}},
    {"right edge line, box to its left", 5, {"D4E4", "D5E5", "D4D5"}, "E5E4", 2, true, 1, {{253, 280}}},
    {"top row line, box below", 9, {"A1A2", "B1B2", "A2B2"}, "B1A1", 2, true, 1, {{53, 80}}},
    {"bottom row line, box above", 9, {"H8I8", "H8H9", "I8I9"}, "H9I9", 1, true, 1, {{333, 360}}},
    {"vertical line closing two boxes: right box first", 5,
     {"A2B2", "A3B3", "A2A3", "B2C2", "B3C3", "C2C3"}, "B3B2", 1, true, 2, {{173, 200}, {133, 200}}},
    {"horizontal line closing two boxes: upper box first", 9,
     {"C3D3", "C3C4", "D3D4", "C5D5", "C5C4", "D4D5"}, "D4C4", 2, true, 2, {{133, 160}, {133, 200}}},
    {"three sides drawn by the other player still score for the mover", 7,
     {"C3D3", "C3C4", "C4D4"}, "D3D4", 2, true, 1, {{173, 200}}},
    {"two sides only", 7, {"C3D3", "C3C4"}, "D3D4", 1, false, 0, {}},
};

TEST(ScoreCompletedBoxes, ClosesTheBoxesBesideTheLine) {
  for (const auto& c : kScoringCases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    auto run = platform::headless::Run("", [&] {
      StartBoard(c.size);
      DrawBoard();
      State().PlayerTally[1] = 3;
      State().PlayerTally[2] = 5;
      State().CurrentPlayer = static_cast<std::uint8_t>(c.mover);
      RecordAll(c.drawn);
      State().FirstSpot = At(c.line);
      State().SecondSpot = At(c.line + 2);
      Record(State().FirstSpot, State().SecondSpot);
      SetColor(Magenta);
      closed = ScoreCompletedBoxes();
      const int other = 3 - c.mover;
      EXPECT_EQ(State().PlayerTally[c.mover], (c.mover == 1 ? 3 : 5) + c.moverGain);
      EXPECT_EQ(State().PlayerTally[other], other == 1 ? 3 : 5);
    });
    EXPECT_EQ(closed, c.closes);
    // The screen is the empty board plus the initials, nothing else.
    auto expected = platform::headless::Run("", [&] { StartBoard(c.size); DrawBoard(); }).finalFrame;
    const platform::TextStyle triplex4{TriplexFont, 0, 4};
    for (auto [x, y] : c.initialsAt)
      platform::fonts::DrawText(expected, triplex4, x, y, c.mover == 1 ? "A" : "B", Magenta);
    EXPECT_TRUE(run.finalFrame.pixels == expected.pixels);
  }
}

}  // namespace
