// The judge as the lanes call it, korvanel-judge on files: each fault a front end could bring (a
// frame off by one pixel, a scale that cannot be undone, a tone 6 ms long, a pitch 1 % off, a
// click in a silence, a missing tone) is caught with the message that says what is wrong, and the
// same capture gives the same verdict in whatever form a lane hands it over (a window's capture
// with bars or a canvas at twice the size; 16-bit samples or floats).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/judge/image.h"
#include "tests/judge/sound_fixture.h"
#include "tests/judge/sound_verdicts.h"

namespace judge {
namespace {

using namespace fixture;
namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string output;
};

Outcome Judge(const std::string& arguments) {
  Outcome run;
  FILE* pipe = popen((std::string(KORVANEL_JUDGE) + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A frame with something in every part of it: stripes of the palette, a diagonal.
Image Frame() {
  Image frame(640, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int band = (x / 40 + y / 60) % 4;
      frame.At(x, y) = band == 0 ? Pixel{} : band == 1 ? Pixel{0, 0, 0xAA} : band == 2 ? Pixel{0xFF, 0xFF, 0x55}
                                                                                    : Pixel{0xAA, 0x00, 0xAA};
    }
  }
  for (int i = 0; i < 480; ++i) frame.At(i, i) = Pixel{0xFF, 0xFF, 0xFF};
  return frame;
}

// The frame at `scale`, centred in a window of `width` x `height` with black bars.
Image Shown(const Image& frame, int scale, int width, int height) {
  Image window(width, height);
  const int left = (width - 640 * scale) / 2, top = (height - 480 * scale) / 2;
  for (int y = 0; y < 480 * scale; ++y)
    for (int x = 0; x < 640 * scale; ++x) window.At(left + x, top + y) = frame.At(x / scale, y / scale);
  return window;
}

class JudgeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("judge-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    expected_ = Path("expected.png");
    ASSERT_TRUE(WritePng(Frame(), expected_));
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  Outcome JudgeFrame(const Image& captured, const std::string& lane, const std::string& extra = "") {
    const std::string path = Path(lane + "-captured.png");
    EXPECT_TRUE(WritePng(captured, path));
    return Judge("frame --lane " + lane + " --name welcome --captured " + path + " --expected " + expected_ +
                 " --pictures " + Path("pictures") + " " + extra);
  }

  // The samples as SDL's disk driver writes them and as the page's audio graph gives them.
  Outcome JudgeSound(const std::vector<std::int16_t>& samples, const std::string& lane, bool floats,
                     const std::string& extra = "") {
    const std::string path = Path(lane + (floats ? ".f32" : ".raw"));
    std::ofstream out(path, std::ios::binary);
    for (const std::int16_t sample : samples) {
      if (floats) {
        const float value = static_cast<float>(sample) / 32767.0f;
        out.write(reinterpret_cast<const char*>(&value), sizeof value);
      } else {
        out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
      }
    }
    out.close();
    const std::string tones = Path("expected.tones");
    std::ofstream(tones) << ToneLog(GameSounds());
    return Judge("sound --lane " + lane + " --samples " + path + " --tones " + tones +
                 (floats ? " --format f32 --rate 48000" : "") + " " + extra);
  }

  fs::path dir_;
  std::string expected_;
};

// Everything a verdict says but the lane's name, which is the one thing that differs.
std::string WithoutLane(std::string output, const std::string& lane) {
  for (std::size_t at; (at = output.find(lane + ":")) != std::string::npos;) output.erase(at, lane.size());
  return output;
}

struct FrameCase {
  const char* name;
  std::function<Image()> capture;
  int code;
  const char* message;  // a part of the verdict's line
};

const FrameCase kFrames[] = {
    {"TheSameFrameInAWindow", [] { return Shown(Frame(), 1, 700, 500); }, 0, "ok   x11: frame welcome -- as the headless runner's, scale 1"},
    {"TheSameFrameOnATwiceCanvas", [] { return Shown(Frame(), 2, 1280, 960); }, 0, "scale 2"},
    {"AFrameOffByOnePixel",
     [] {
       Image frame = Frame();
       frame.At(321, 17) = Pixel{0x55, 0x55, 0x55};
       return Shown(frame, 2, 1280, 960);
     },
     1, "FAIL x11: frame welcome: 1 pixel differs, the first at (321, 17): captured 85,85,85, headless 0,0,0 (scale 2 undone)"},
    {"AScaleThatCannotBeUndone",  // smoothed: a game pixel is no uniform square
     [] {
       Image window = Shown(Frame(), 2, 1280, 960);
       window.At(81, 0) = Pixel{0x20, 0x20, 0x70};
       return window;
     },
     1, "the scale cannot be undone: frame pixel (40, 0) is not a uniform 2x2 square in the 1280x960 window"},
    {"AFrameOffCentre",
     [] {
       Image window(700, 500);
       const Image frame = Frame();
       for (int y = 0; y < 480; ++y)
         for (int x = 0; x < 640; ++x) window.At(x, y) = frame.At(x, y);
       return window;
     },
     1, "the scale cannot be undone: bar pixel"},
};

TEST_F(JudgeCommand, FramesEachCaughtWithWhatDiffers) {
  for (const FrameCase& c : kFrames) {
    const Outcome run = JudgeFrame(c.capture(), "x11");
    EXPECT_EQ(run.code, c.code) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
    if (c.code != 0) {
      EXPECT_TRUE(fs::exists(Path("pictures/welcome-diff.png"))) << c.name << ": no picture of the difference";
      EXPECT_NE(run.output.find("captured | headless | difference in"), std::string::npos) << c.name;
      fs::remove(Path("pictures/welcome-diff.png"));
    }
  }
}

TEST_F(JudgeCommand, StarsDifferOnlyWhereAStepSaysSo) {
  Image frame = Frame();
  frame.At(20, 400) = Pixel{0xAA, 0xAA, 0xAA};
  EXPECT_EQ(JudgeFrame(Shown(frame, 1, 640, 480), "x11").code, 1);
  EXPECT_EQ(JudgeFrame(Shown(frame, 1, 640, 480), "x11", "--stars yes").code, 0);
}

// The same capture, handed over as a window's contents by one lane and as a canvas at twice the
// size by another, gets the same verdict, word for word.
TEST_F(JudgeCommand, AFrameGetsOneVerdictFromEveryLane) {
  Image frame = Frame();
  frame.At(5, 470) = Pixel{0xFF, 0x55, 0x55};
  const Outcome window = JudgeFrame(Shown(frame, 1, 800, 600), "x11");
  const Outcome canvas = JudgeFrame(Shown(frame, 1, 640, 480), "web");
  EXPECT_EQ(window.code, 1);
  EXPECT_EQ(WithoutLane(window.output, "x11"), WithoutLane(canvas.output, "web"));
}

struct SoundCase {
  const char* name;
  std::function<void(std::vector<Change>&)> fault;
  std::function<void(std::vector<std::int16_t>&)> damage;
  const char* message;
};

std::size_t Find(const std::vector<Change>& changes, std::uint32_t divisor) {
  for (std::size_t i = 0; i < changes.size(); ++i)
    if (changes[i].divisor == divisor) return i;
  return changes.size();
}

const SoundCase kSounds[] = {
    {"AToneSixMillisecondsLong", [](std::vector<Change>& c) { c[Find(c, Divisor(220)) + 1].ms += 6; }, nullptr,
     "FAIL x11: error tone: 220 Hz for 200 ms: step 1 lasts 206.2"},
    {"APitchOnePerCentOff",
     [](std::vector<Change>& c) { c[Find(c, Divisor(220))].divisor = Divisor(220) * 100 / 101; }, nullptr,
     "FAIL x11: a sound the game does not make: unknown at 3610.02 ms: 222.23 Hz for 200.21 ms; the nearest of the "
     "game's pitches is 220 Hz, 1.0"},
    {"AClickInASilence", nullptr,
     [](std::vector<std::int16_t>& s) { s[static_cast<std::size_t>(3500 * 48)] = -40; },
     "FAIL x11: silence exactly 0 between sounds: a sound of peak 40 (the speaker's level is"},
    {"AMissingTone",
     [](std::vector<Change>& c) {
       const std::size_t error = Find(c, Divisor(220));
       c.erase(c.begin() + static_cast<std::ptrdiff_t>(error), c.begin() + static_cast<std::ptrdiff_t>(error) + 2);
     },
     nullptr, "FAIL x11: sounds in the order of the headless run: heard \"fanfare box clicks\", the headless run gave "
              "\"fanfare error box clicks\""},
};

TEST_F(JudgeCommand, SoundsAsTheGameMakesThemPass) {
  const Outcome run = JudgeSound(Render(GameSounds()), "x11", false);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << run.output;
}

TEST_F(JudgeCommand, SoundsEachCaughtWithWhatIsWrong) {
  for (const SoundCase& c : kSounds) {
    std::vector<Change> played = GameSounds();
    if (c.fault) c.fault(played);
    std::vector<std::int16_t> samples = Render(played);
    if (c.damage) c.damage(samples);
    const Outcome run = JudgeSound(samples, "x11", false);
    EXPECT_EQ(run.code, 1) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
  }
}

// The same samples as SDL's disk driver writes them and as floats from the page: one verdict.
TEST_F(JudgeCommand, SamplesGetOneVerdictFromEveryLane) {
  for (const SoundCase& c : kSounds) {
    std::vector<Change> played = GameSounds();
    if (c.fault) c.fault(played);
    std::vector<std::int16_t> samples = Render(played);
    if (c.damage) c.damage(samples);
    const Outcome disk = JudgeSound(samples, "x11", false);
    const Outcome page = JudgeSound(samples, "web", true);
    EXPECT_EQ(disk.code, page.code) << c.name;
    EXPECT_EQ(WithoutLane(disk.output, "x11"), WithoutLane(page.output, "web")) << c.name;
  }
}

// A page's output starts with the first key and may start late: with --late-start the first
// fanfare may begin inside its first three steps, and no later.
TEST_F(JudgeCommand, ALateStartOnlyWhereTheLaneSaysSoAndOnlyThatLate) {
  const auto startingAt = [](double ms) {
    std::vector<std::int16_t> samples = Render(GameSounds());
    std::fill(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(ms * 48), std::int16_t{0});
    return samples;
  };
  // The fanfare starts at 100 ms, its steps 200 ms each.
  const Outcome inStep3 = JudgeSound(startingAt(100 + 400 + 37.5), "web", true, "--late-start yes");
  EXPECT_EQ(inStep3.code, 0) << inStep3.output;
  EXPECT_NE(inStep3.output.find("the first sound began in its step 3,"), std::string::npos) << inStep3.output;
  const Outcome inStep4 = JudgeSound(startingAt(100 + 600 + 37.5), "web", true, "--late-start yes");
  EXPECT_EQ(inStep4.code, 1);
  EXPECT_NE(inStep4.output.find("starts at 1601."), std::string::npos) << inStep4.output;
  EXPECT_NE(inStep4.output.find("none of the first sound's first 3 steps"), std::string::npos) << inStep4.output;
  EXPECT_EQ(JudgeSound(startingAt(100 + 37.5), "x11", false).code, 1);
}

// A speaker that follows the output device's clock is held to the wider pitch bound, and only
// such a one: a box tone 0.34 % off, as a page's has been measured.
TEST_F(JudgeCommand, ThePitchBoundOfASpeakerOnTheDevicesClock) {
  std::vector<Change> played = GameSounds();
  played[Find(played, Divisor(100))].divisor = Divisor(100) - 40;  // 0.34 % high
  const std::vector<std::int16_t> samples = Render(played);
  const Outcome own = JudgeSound(samples, "x11", false);
  EXPECT_EQ(own.code, 1);
  EXPECT_NE(own.output.find("the nearest of the game's pitches is 100 Hz, 0.3"), std::string::npos) << own.output;
  const Outcome device = JudgeSound(samples, "web", true, "--device-clock yes");
  EXPECT_EQ(device.code, 0) << device.output;
}

struct UsageCase {
  std::string arguments;
  const char* message;
};

// A command line or a file that cannot be used is said so, with exit code 64, never a verdict.
TEST_F(JudgeCommand, ArgumentsThatCannotBeUsed) {
  const std::string missing = Path("missing.png");
  const std::string odd = Path("odd.raw");
  std::ofstream(odd, std::ios::binary) << "abc";
  const std::string wide = Path("wide.png");
  ASSERT_TRUE(WritePng(Image(static_cast<int>(kMaxPngSide) + 1, 1), wide));
  const UsageCase cases[] = {
      {"fram --lane x", "usage: korvanel-judge"},
      {"frame --lane x --captured " + missing + " --expected " + missing, "cannot read the PNG"},
      {"frame --lane x --captured " + wide + " --expected " + expected_, "cannot read the PNG"},
      {"sound --lane x --samples " + odd + " --tones " + odd, "not whole 2-byte samples"},
      {"sound --lane x --samples " + odd + " --tones " + odd + " --rate 4x", "--rate takes a whole number"},
      {"exit --lane x --code 3", "--expected is needed"},
  };
  for (const UsageCase& c : cases) {
    const Outcome run = Judge(c.arguments);
    EXPECT_EQ(run.code, 64) << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
  }
}

}  // namespace
}  // namespace judge
