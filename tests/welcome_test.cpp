// The welcome screen and the fanfare on the virtual clock: the tone sweep, the time from the key to
// the return, the star field, the WELCOME words at their places, and the key left for the next reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "screens/welcome.h"
#include "tests/support/text_mask.h"

namespace {

namespace headless = platform::headless;
using platform::headless::RunResult;
using platform::headless::Tone;

constexpr std::uint64_t kMs = 1000;  // microseconds

void StartGraphics() {
  GameState& s = State();
  InitGraph(s.GraphDriver, s.GraphMode, "");
}

// The fifteen rising steps of one fanfare, back to back from `start`.
void ExpectSweep(const std::vector<Tone>& tones, std::size_t first, std::uint64_t start) {
  ASSERT_GE(tones.size(), first + 15);
  for (std::size_t i = 0; i < 15; ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const Tone& t = tones[first + i];
    const int hz = 400 * static_cast<int>(i + 1);
    EXPECT_EQ(t.divisor, platform::kTimerHz / static_cast<std::uint32_t>(hz));
    EXPECT_EQ(t.startMicros, start + i * 200 * kMs);
    EXPECT_EQ(t.endMicros, start + (i + 1) * 200 * kMs);
  }
}

TEST(Fanfare, FifteenRisingTonesWithoutAGap) {
  const RunResult r = headless::Run("", [] { PlayFanfare(); });
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.tones.size(), 15U);
  ExpectSweep(r.tones, 0, 0);
  EXPECT_EQ(r.endMicros, 3000 * kMs);  // silent from its end on
}

// From the key to the return: fanfare 3 s, growing 10 × 150 ms, pause 1 s, fanfare 3 s, shrinking
// 10 × 100 ms. The star field before it runs in steps of 10 ms after the clock reading of Randomize
// (1 ms on the virtual clock), and ends at the first step that finds the key.
TEST(WelcomeScreen, TimingFromTheKeyToTheReturn) {
  struct TimingCase {
    const char* label;
    const char* script;
    bool keyAlreadyWaiting;
    std::uint64_t fanfareStart;
    int exitCode = 0;  // 255: the read after the screen ends the program
  };
  const TimingCase cases[] = {
      {"a key already waiting lets one dot be plotted", "", true, 11 * kMs},
      {"a key at the first look", "key a\n", false, 11 * kMs},
      {"a key late in a dot step", "at 995\nkey a\n", false, 1001 * kMs},
      {"a key within a dot step", "at 1005\nkey a\n", false, 1011 * kMs},
      {"Ctrl+Break within a dot step ends the star field as a key would", "at 1005\nkey <Break>\n", false,
       1011 * kMs, 255},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string left;
    const RunResult r = headless::Run(c.script, [&] {
      StartGraphics();
      if (c.keyAlreadyWaiting) platform::Keyboard().Push({'a', 30});
      ShowWelcomeScreen();
      if (KeyPressed()) left += static_cast<char>(ReadKey());
    });
    EXPECT_EQ(r.exitCode, c.exitCode);
    ASSERT_EQ(r.tones.size(), 30U);
    ExpectSweep(r.tones, 0, c.fanfareStart);
    ExpectSweep(r.tones, 15, c.fanfareStart + (3000 + 1500 + 1000) * kMs);
    EXPECT_EQ(r.endMicros - c.fanfareStart, 9500 * kMs);
    EXPECT_EQ(left, c.exitCode == 0 ? "a" : "");  // the key that ended the star field is still waiting
  }
}

// The panel's texts in white during the star field; the dots are light grey, x drawn before y,
// over the whole 1000 × 1000 square (so most are clipped), one per 10 ms.
TEST(WelcomeScreen, PanelTextsAndStarField) {
  const RunResult r = headless::Run("wait 500\nshot stars\nkey a\n", [] {
    StartGraphics();
    ShowWelcomeScreen();
  });
  ASSERT_EQ(r.shots.size(), 1U);
  const platform::Framebuffer& f = r.shots[0].frame;
  using text_mask::Bitmap;
  const std::vector<text_mask::PlacedText> texts = {
      {{1, 0, 3}, 180, 140, "WELCOME TO \"KORVANEL\""},
      {Bitmap(), 200, 180, "This Product is Licensed to:"},
      {Bitmap(), 265, 220, "TAVRO KELLIWIN"},
      {Bitmap(), 265, 240, "DELRA PONUVEST"},
      {Bitmap(), 275, 320, "February 2002"},
      {Bitmap(), 285, 335, "Esfand 1380"},
      {Bitmap(), 200, 440, "***Press a KEY to Begin***"},
  };
  EXPECT_EQ(text_mask::Mismatches(f, White, texts, {0, 0, 639, 479}), 0);

  // The same 50 dots, plotted by a program that seeds the generator at the same moment.
  const RunResult dots = headless::Run("", [] {
    StartGraphics();
    Randomize();
    for (int i = 0; i < 50; ++i) {
      const int x = Random(1000);
      const int y = Random(1000);
      PutPixel(x, y, LightGray);
    }
  });
  const auto inPanel = [](int x, int y) { return x >= 160 && x <= 480 && y >= 120 && y <= 360; };
  int panelGrey = 0;
  int starsOutside = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const int pixel = f.At(x, y);
      ASSERT_TRUE(pixel == Black || pixel == LightGray || pixel == White) << "at (" << x << ", " << y << ")";
      if (inPanel(x, y)) {
        panelGrey += pixel == LightGray ? 1 : 0;
      } else if (pixel != White) {
        ASSERT_EQ(pixel, dots.finalFrame.At(x, y)) << "at (" << x << ", " << y << ")";
        starsOutside += pixel == LightGray ? 1 : 0;
      }
    }
  }
  EXPECT_GT(panelGrey, 5000);  // the dotted panel
  EXPECT_GT(starsOutside, 0);
}

// After the return the screen holds the panel, one dot and the forty draws of "WELCOME" at the
// places of the size table, each in the next random colour, over each other.
TEST(WelcomeScreen, WelcomeWordsAtTheirPlaces) {
  const RunResult r = headless::Run("key a\n", [] {
    StartGraphics();
    ShowWelcomeScreen();
  });
  ASSERT_EQ(r.exitCode, 0);

  const RunResult expected = headless::Run("", [] {
    StartGraphics();
    Randomize();
    SetFillStyle(CloseDotFill, LightGray);
    Bar(160, 120, 480, 360);
    SetColor(White);
    SetTextStyle(TriplexFont, 0, 3);
    OutTextXY(180, 140, "WELCOME TO \"KORVANEL\"");
    SetTextStyle(DefaultFont, 0, 1);
    OutTextXY(200, 180, "This Product is Licensed to:");
    OutTextXY(265, 220, "TAVRO KELLIWIN");
    OutTextXY(265, 240, "DELRA PONUVEST");
    OutTextXY(275, 320, "February 2002");
    OutTextXY(285, 335, "Esfand 1380");
    OutTextXY(200, 440, "***Press a KEY to Begin***");
    const int x = Random(1000);
    PutPixel(x, Random(1000), LightGray);

    const int wordX[] = {250, 235, 220, 205, 190, 175, 160, 145, 130, 115, 100};
    const int wordY[] = {40, 42, 48, 58, 72, 90, 112, 138, 168, 202, 240};
    std::vector<int> sizes;
    for (int i = 1; i <= 10; ++i) sizes.insert(sizes.end(), {i - 1, i});
    for (int i = 10; i >= 1; --i) sizes.insert(sizes.end(), {i, i - 1});
    for (const int size : sizes) {
      SetColor(Random(16));
      SetTextStyle(TriplexFont, 0, size);
      OutTextXY(wordX[size], wordY[size], "WELCOME");
    }
  });
  EXPECT_TRUE(r.finalFrame.pixels == expected.finalFrame.pixels);
}

}  // namespace
