// The board screen and spot entry: where spots, labels, the turn figure and the name land for each
// board size, the error flash's timing and colours, and which keys ReadSpot accepts or refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state.h"
#include "platform/crt.h"
#include "platform/fonts/fonts.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screens/board.h"
#include "screens/spot_entry.h"

namespace {

using platform::Framebuffer;

void StartBoard(int size, int background = Blue, int foreground = Magenta) {
  ResetGameState();
  GameState& s = State();
  s.BoardSize = static_cast<std::uint8_t>(size);
  s.BackgroundColor = static_cast<std::uint8_t>(background);
  s.ForegroundColor = static_cast<std::uint8_t>(foreground);
  s.PlayerNames[1] = "computer";
  s.PlayerNames[2] = "Bo";
}

// True when the pixels of `color` in the rectangle are exactly those of `text` drawn alone at (x, y).
bool TextStandsAt(const Framebuffer& screen, int x, int y, const std::string& text, int color) {
  Framebuffer alone;
  platform::fonts::DrawText(alone, {}, x, y, text, color);
  for (int py = y; py < y + 8; ++py)
    for (int px = x; px < x + 8 * static_cast<int>(text.size()); ++px) {
      if (px < 0 || py < 0 || px >= platform::kScreenWidth || py >= platform::kScreenHeight) continue;
      if ((screen.At(px, py) == color) != (alone.At(px, py) == color)) return false;
    }
  return true;
}

struct Geometry {
  int size;
  int firstSpotX, firstSpotY;  // spot A1
  int lastSpotX, lastSpotY;    // the last spot
};

const Geometry kGeometries[] = {
    {5, 120, 160, 280, 320},
    {7, 80, 120, 320, 360},
    {9, 40, 80, 360, 400},
};

TEST(DrawBoard, PutsSpotsLettersAndDigitsWhereTheMappingSays) {
  for (const auto& g : kGeometries) {
    SCOPED_TRACE(g.size);
    auto run = platform::headless::Run("", [&] {
      StartBoard(g.size);
      DrawBoard();
    });
    const Framebuffer& f = run.finalFrame;
    EXPECT_EQ(f.backgroundColor, Blue);
    // Centred on (200, 240) and spaced one cell apart.
    EXPECT_EQ((g.firstSpotX + g.lastSpotX) / 2, 200);
    EXPECT_EQ((g.firstSpotY + g.lastSpotY) / 2, 240);
    const int cell = (g.lastSpotX - g.firstSpotX) / (g.size - 1);
    EXPECT_EQ(cell, 40);
    for (int l = 0; l < g.size; ++l) {
      const int x = g.firstSpotX + cell * l;
      for (int n = 1; n <= g.size; ++n) {
        const int y = g.firstSpotY + cell * (n - 1);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) ASSERT_EQ(f.At(x + dx, y + dy), Magenta) << l << "," << n;
        ASSERT_EQ(f.At(x + 3, y), 0);
        ASSERT_EQ(f.At(x, y - 3), 0);
      }
      // The column's letter 35 pixels above the top row, the row's digit 35 pixels left of column A.
      EXPECT_TRUE(TextStandsAt(f, x, g.firstSpotY - 35, std::string(1, char('A' + l)), Magenta));
      EXPECT_TRUE(TextStandsAt(f, g.firstSpotX - 35, g.firstSpotY + cell * l - 2, std::string(1, char('1' + l)), Magenta));
    }
    EXPECT_TRUE(TextStandsAt(f, 25, 10, "Esc=Exit", Magenta));
    EXPECT_EQ(State().BoardOffset, (9 - g.size) / 2);
    EXPECT_EQ(f.color, Magenta);
    EXPECT_EQ(f.fillColor, Magenta);
  }
}

TEST(PassTurn, ShowsTheMoverWithArmsDownForPlayerOneAndUpForPlayerTwo) {
  std::vector<Framebuffer> frames;
  platform::headless::Run("", [&] {
    StartBoard(7);
    DrawBoard();
    State().CurrentPlayer = 2;
    PassTurn();
    EXPECT_EQ(State().CurrentPlayer, 1);
    frames.push_back(platform::Screen());
    PassTurn();
    EXPECT_EQ(State().CurrentPlayer, 2);
    frames.push_back(platform::Screen());
    State().CurrentPlayer = 0;  // anything but 2 becomes 2
    PassTurn();
    EXPECT_EQ(State().CurrentPlayer, 2);
    PassTurn();
    EXPECT_EQ(State().CurrentPlayer, 1);
    frames.push_back(platform::Screen());
  });
  ASSERT_EQ(frames.size(), 3u);
  const Framebuffer& one = frames[0];
  const Framebuffer& two = frames[1];
  // Player 1: lowered arms end at y = 360; the raised arms that were never drawn are "erased" in
  // the background colour.
  EXPECT_EQ(one.At(480, 360), Magenta);
  EXPECT_EQ(one.At(520, 360), Magenta);
  EXPECT_EQ(one.At(470, 320), Blue);
  EXPECT_EQ(one.At(530, 320), Blue);
  // "computer" has 8 characters: shifted by one pixel.
  EXPECT_TRUE(TextStandsAt(one, 481, 250, "computer", Magenta));
  // Player 2: raised arms, the lowered ones erased, the name "Bo" shifted by 4 pixels.
  EXPECT_EQ(two.At(470, 320), Magenta);
  EXPECT_EQ(two.At(530, 320), Magenta);
  EXPECT_EQ(two.At(480, 360), Blue);
  EXPECT_EQ(two.At(490, 345), Blue);
  EXPECT_TRUE(TextStandsAt(two, 484, 250, "Bo", Magenta));
  // Head, body and legs in both; the figure's place at (500, 300) stays centred.
  for (const Framebuffer* f : {&one, &two}) {
    EXPECT_EQ(f->At(500, 280), Magenta);  // top of the head
    EXPECT_EQ(f->At(500, 340), Magenta);  // body
    EXPECT_EQ(f->At(480, 400), Magenta);  // feet
    EXPECT_EQ(f->At(520, 400), Magenta);
  }
  // Back to player 1 after a round trip: the same picture as the first time.
  EXPECT_TRUE(frames[2].pixels == one.pixels);
}

TEST(ErrorFlash, RedBarWithToneThenClearedInColourZero) {
  for (int background : {Blue, White}) {
    SCOPED_TRACE(background);
    std::vector<Framebuffer> frames;
    auto run = platform::headless::Run("", [&] {
      StartBoard(5, background);
      DrawBoard();
      ErrorFlashOn();
      frames.push_back(platform::Screen());
      EXPECT_EQ(platform::Screen().color, 0);
      ErrorFlashOff();
      frames.push_back(platform::Screen());
    });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].At(390, 170), Red);
    EXPECT_EQ(frames[0].At(550, 190), Red);
    EXPECT_EQ(frames[0].At(389, 170), 0);
    EXPECT_EQ(frames[0].At(551, 190), 0);
    // Cleared in colour 0, which shows as the background colour (white shows white).
    EXPECT_EQ(frames[1].At(470, 180), 0);
    const auto shown = frames[1].Shown(470, 180);
    EXPECT_EQ(shown.r, platform::kPalette[static_cast<std::size_t>(background)].r);
    EXPECT_EQ(shown.b, platform::kPalette[static_cast<std::size_t>(background)].b);
    ASSERT_EQ(run.tones.size(), 1u);
    EXPECT_EQ(run.tones[0].hz, 220);
    EXPECT_EQ(run.tones[0].startMicros, 0u);
    EXPECT_EQ(run.tones[0].endMicros, 200'000u);
    EXPECT_EQ(run.endMicros, 800'000u);
  }
}

struct EntryCase {
  const char* name;
  int size;
  std::vector<std::string> keys;  // one script token per key press
  int letter, number;             // -1: the program ended before writing them
  int refusals;                   // flash cycles (one 220 Hz tone each)
  int exitCode;
};

const EntryCase kEntryCases[] = {
    {"lower-case letter accepted", 5, {"e", "5"}, 4, 5, 0, 0},
    {"off the board on 5x5", 5, {"F", "0", "a", "6", "5"}, 0, 5, 3, 0},
    {"7x7 edges", 7, {"H", "g", "8", "7"}, 6, 7, 2, 0},
    {"9x9 edges", 9, {"J", "i", "0", "9"}, 8, 9, 2, 0},
    {"lower-case at the number flashes", 9, {"A", "a", "1"}, 0, 1, 1, 0},
    {"Enter, Space and Backspace are keys like any other", 5, {"<Enter>", "<Space>", "<Backspace>", "B", "2"}, 1, 2, 3, 0},
    {"F7 enters A after one flash of its character 0", 5, {"<F7>", "3"}, 0, 3, 1, 0},
    {"F10 enters D", 5, {"<F10>", "4"}, 3, 4, 1, 0},
    {"F10 is off the board at the number: its 0 and its D flash", 9, {"C", "<F10>", "9"}, 2, 9, 2, 0},
    {"Esc at the letter", 5, {"<Esc>"}, -1, -1, 0, 0},
    {"Esc after an accepted letter writes neither field", 5, {"B", "<Esc>"}, -1, -1, 0, 0},
    {"Esc after a refusal", 5, {"Z", "<Esc>"}, -1, -1, 1, 0},
    {"Ctrl+Break ends a flash as a key would and the next read exits", 5, {"Z", "<Break>"}, -1, -1, 1, 255},
};

TEST(ReadSpot, AcceptsOnlySpotsOfTheBoard) {
  for (const auto& c : kEntryCases) {
    SCOPED_TRACE(c.name);
    std::string script;
    for (const auto& k : c.keys) script += "key " + k + "\n";
    std::uint8_t letter = 99;
    std::uint8_t number = 99;
    auto run = platform::headless::Run(script, [&] {
      StartBoard(c.size);
      DrawBoard();
      SetTextStyle(DefaultFont, 0, 1);
      ReadSpot(letter, number);
    });
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(letter, c.letter < 0 ? 99 : c.letter);
    EXPECT_EQ(number, c.number < 0 ? 99 : c.number);
    EXPECT_EQ(static_cast<int>(run.tones.size()), c.refusals);
    for (const auto& tone : run.tones) EXPECT_EQ(tone.hz, 220);
  }
}

TEST(ReadSpot, AKeyDuringAFlashEndsItAtTheEndOfThatCycle) {
  std::uint64_t returnedAt = 0;
  auto run = platform::headless::Run("key F\nwait 1400\nkey A\nkey 1\n", [&] {
    StartBoard(5);
    DrawBoard();
    std::uint8_t letter = 0, number = 0;
    ReadSpot(letter, number);
    returnedAt = platform::CurrentBackend().NowMicros();
    EXPECT_EQ(letter, 0);
    EXPECT_EQ(number, 1);
  });
  // F: echo and 250 ms; two cycles of 800 ms (A arrives during the second); A and 1 with 250 ms each.
  EXPECT_EQ(run.tones.size(), 2u);
  EXPECT_EQ(returnedAt, (250 + 800 + 800 + 250 + 250) * 1000u);
}

TEST(ReadSpot, TheHintNamesTheLastLetterOrDigitOfTheBoard) {
  struct HintCase {
    int size;
    const char* keys;
    const char* hint;
    const char* last;
  };
  const HintCase cases[] = {
      {5, "key F\nwait 600\nshot flash\nkey A\nkey 1\n", "Enter a Letter A-", "E"},
      {7, "key A\nkey 8\nwait 600\nshot flash\nkey 1\n", "Enter a Number 1-", "7"},
      {9, "key <Tab>\nwait 600\nshot flash\nkey A\nkey 1\n", "Enter a Letter A-", "I"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto run = platform::headless::Run(c.keys, [&] {
      StartBoard(c.size);
      DrawBoard();
      std::uint8_t letter = 0, number = 0;
      ReadSpot(letter, number);
    });
    ASSERT_EQ(run.shots.size(), 1u);
    const Framebuffer& f = run.shots[0].frame;
    EXPECT_TRUE(TextStandsAt(f, 10, 465, c.hint, Magenta));
    EXPECT_TRUE(TextStandsAt(f, 150, 465, c.last, Magenta));
    // After the flash the hint is gone.
    for (int y = 465; y <= 479; ++y)
      for (int x = 10; x <= 200; ++x) ASSERT_EQ(run.finalFrame.At(x, y), Blue) << x << "," << y;
  }
}

}  // namespace
