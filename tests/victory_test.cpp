// The victory animation on the virtual clock: frames and clicks until a key, the two poses at the
// anchors, the screen left as it was found, and the anchors' wrap after very long runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "game/state.h"
#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "screens/game_over.h"
#include "screens/victory.h"
#include "tests/support/text_mask.h"

namespace {

namespace headless = platform::headless;
using platform::headless::RunResult;

constexpr std::uint64_t kMs = 1000;  // microseconds
constexpr std::uint64_t kFrameMs = 250;

void StartGraphics() {
  GameState& s = State();
  InitGraph(s.GraphDriver, s.GraphMode, "");
}

// Each frame: a click of 10000 Hz while the figures are drawn, 250 ms with them standing, a click
// of 3000 Hz while they are erased. Drawing takes no virtual time, so the clicks have no length.
TEST(VictoryAnimation, FramesAndClicksUntilAKey) {
  struct FrameCase {
    const char* label;
    const char* script;
    bool keyAlreadyWaiting;
    std::uint64_t frames;
    int exitCode = 0;  // 255: the read after the animation ends the program
  };
  const FrameCase cases[] = {
      {"a key already waiting lets exactly one frame run", "", true, 1},
      {"a key at the first look", "key a\n", false, 1},
      {"a key during the first frame", "at 100\nkey a\n", false, 1},
      {"a key during the third frame", "at 600\nkey a\n", false, 3},
      {"a key late in the fourth frame", "at 990\nkey a\n", false, 4},
      {"Ctrl+Break during the third frame ends it as a key would", "at 600\nkey <Break>\n", false, 3, 255},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string left;
    const RunResult r = headless::Run(c.script, [&] {
      StartGraphics();
      if (c.keyAlreadyWaiting) platform::Keyboard().Push({'a', 30});
      PlayVictoryAnimation();
      if (KeyPressed()) left += static_cast<char>(ReadKey());
    });
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(left, c.exitCode == 0 ? "a" : "");  // the key that stopped it is still waiting
    EXPECT_EQ(r.endMicros, c.frames * kFrameMs * kMs);
    ASSERT_EQ(r.tones.size(), 2 * c.frames);
    for (std::uint64_t k = 0; k < c.frames; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k + 1));
      const auto& draw = r.tones[2 * k];
      const auto& erase = r.tones[2 * k + 1];
      EXPECT_EQ(draw.divisor, platform::kTimerHz / 10000);
      EXPECT_EQ(draw.startMicros, k * kFrameMs * kMs);
      EXPECT_EQ(draw.endMicros, draw.startMicros);
      EXPECT_EQ(erase.divisor, platform::kTimerHz / 3000);
      EXPECT_EQ(erase.startMicros, (k + 1) * kFrameMs * kMs);
      EXPECT_EQ(erase.endMicros, erase.startMicros);
    }
  }
}

// What the first two frames show while they stand: the anchors start at (1, 21) and (639, 360)
// with the arms down, and move 5 pixels inwards with the arms raised.
TEST(VictoryAnimation, TheTwoPosesAtTheirAnchors) {
  const RunResult r = headless::Run("wait 100\nshot first\nwait 250\nshot second\nkey a\n", [] {
    StartGraphics();
    PlayVictoryAnimation();
  });
  ASSERT_EQ(r.shots.size(), 2U);
  const platform::Framebuffer& first = r.shots[0].frame;
  const platform::Framebuffer& second = r.shots[1].frame;

  struct Probe {
    const char* label;
    const platform::Framebuffer* frame;
    int x, y, color;
  };
  const Probe probes[] = {
      {"top of the smiling head", &first, 1, 1, White},
      {"smile", &first, 1, 36, White},
      {"body below the heart", &first, 1, 76, White},
      {"heart over the body line", &first, 1, 61, Red},
      {"heart's point", &first, 4, 66, Red},
      {"hanging arm's hand", &first, 21, 81, White},
      {"leg's foot", &first, 21, 121, White},
      {"left of the frowning head", &first, 619, 360, White},
      {"frown", &first, 639, 365, White},
      {"frowning figure's foot", &first, 619, 460, White},
      {"raised arm's hand", &second, 36, 41, White},
      {"spread leg's foot", &second, 36, 101, White},
      {"open mouth", &second, 6, 27, White},
      {"heart moved with the figure", &second, 9, 66, Red},
      {"old hand erased", &second, 21, 81, Black},
      {"old heart's point erased", &second, 4, 66, Black},
      {"frowning figure's spread foot", &second, 604, 440, White},
      {"frowning figure's raised hand", &second, 604, 380, White},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(p.frame->At(p.x, p.y), p.color) << p.label;
  }
  // The drops beside the frowning head come with the hanging arms only.
  EXPECT_GT(testsupport::CountPixels(first, White, {613, 354, 615, 356}), 0);
  EXPECT_EQ(testsupport::CountPixels(second, White, {607, 353, 611, 357}), 0);
}

// Over the game-over screen the figures pass above and below the panel; once a key has stopped
// them, the screen is the game-over screen again, untouched.
TEST(VictoryAnimation, LeavesTheGameOverScreenAsItWas) {
  ResetGameState();
  State().PlayerNames[1] = "Ann";
  State().PlayerNames[2] = "Bob";
  State().PlayerTally[1] = 10;
  State().PlayerTally[2] = 6;
  auto before = std::make_unique<platform::Framebuffer>();
  const RunResult r = headless::Run("at 49900\nkey <Enter>\n", [&before] {
    ShowGameOver();
    *before = platform::Screen();
    PlayVictoryAnimation();
  });
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.tones.size(), 2U * 200);
  int changed = 0;
  for (std::size_t i = 0; i < before->pixels.size(); ++i) changed += before->pixels[i] != r.finalFrame.pixels[i];
  EXPECT_EQ(changed, 0);
}

// The 16-bit anchors wrap: 13108 frames on, the top anchor is at 1 + 5 × 13108 − 65536 = 5 and the
// bottom one at 639 − 5 × 13108 + 65536 = 635, so the figures stand 4 pixels further in than in
// the first frame, in the same pose.
TEST(VictoryAnimation, AnchorsWrapAfterVeryLongRuns) {
  const std::uint64_t wrappedFrame = 13108;
  const std::string script = "wait 100\nshot start\nat " + std::to_string(wrappedFrame * kFrameMs + 100) +
                             "\nshot wrapped\nkey a\n";
  const RunResult r = headless::Run(script, [] {
    StartGraphics();
    PlayVictoryAnimation();
  });
  ASSERT_EQ(r.shots.size(), 2U);
  const platform::Framebuffer& start = r.shots[0].frame;
  const platform::Framebuffer& wrapped = r.shots[1].frame;
  int mismatches = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const int sourceX = y < 240 ? x - 4 : x + 4;
      if (sourceX < 0 || sourceX >= platform::kScreenWidth) continue;
      mismatches += (wrapped.At(x, y) == White) != (start.At(sourceX, y) == White);
    }
  }
  EXPECT_GT(testsupport::CountPixels(wrapped, White, {0, 0, 639, 479}), 100);  // the figures are back
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
