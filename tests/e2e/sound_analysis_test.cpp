// The sound analysis against recordings made by the speaker renderer the game uses: the game's
// sounds as they should be pass every check, and each fault a device path could bring (a gap in
// the fanfare, a Delay too long, a pitch off by one divisor, a click cut short, noise in the
// silence, a sound missing) fails the check that is about it, and only that one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/speaker.h"
#include "tests/e2e/sound_verdicts.h"

namespace e2e {
namespace {

struct Change {
  double ms;
  std::uint32_t divisor;  // 0: silence
};

std::uint32_t Divisor(int hz) { return static_cast<std::uint32_t>(kTimerHz) / static_cast<std::uint32_t>(hz); }

// The game's sounds in order: a fanfare, an error tone, the two box tones, two victory frames.
std::vector<Change> GameSounds() {
  std::vector<Change> changes;
  double t = 100;
  for (int i = 1; i <= 15; ++i, t += 200) changes.push_back({t, Divisor(400 * i)});
  changes.push_back({t, 0});
  t += 500;
  changes.push_back({t, Divisor(220)});
  changes.push_back({t + 200, 0});
  t += 800;
  changes.push_back({t, Divisor(100)});
  changes.push_back({t + 100, Divisor(150)});
  changes.push_back({t + 200, 0});
  t += 400;
  for (int frame = 0; frame < 2; ++frame, t += 260) {
    changes.push_back({t, Divisor(10000)});  // drawing takes microseconds: the speaker holds it
    changes.push_back({t + 0.02, 0});
    changes.push_back({t + 250, Divisor(3000)});
    changes.push_back({t + 250.02, 0});
  }
  return changes;
}

// Rendered as SDL's disk driver would get it from the game: 48 kHz, 16 bits, buffers of 384.
std::vector<std::int16_t> Render(const std::vector<Change>& changes, int minToneSamples = 96) {
  platform::SpeakerConfig config;
  config.followDeviceClock = false;
  config.minToneSamples = minToneSamples;
  platform::Speaker speaker(config);
  speaker.Start(0);
  for (const Change& change : changes) speaker.Post(static_cast<std::uint64_t>(change.ms * 1000), change.divisor);
  const std::size_t total = static_cast<std::size_t>((changes.back().ms + 500) * 48);
  std::vector<std::int16_t> samples;
  std::vector<float> buffer(384);
  for (std::size_t done = 0; done < total; done += buffer.size()) {
    speaker.Render(done * 1000 / 48, buffer.data(), buffer.size());
    for (const float value : buffer) samples.push_back(static_cast<std::int16_t>(std::lrint(value * 32767.0f)));
  }
  return samples;
}

// The same changes as the headless runner's tone log would list them.
std::string ToneLog(const std::vector<Change>& changes) {
  std::ostringstream log;
  log.precision(3);
  log << std::fixed;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (changes[i].divisor == 0) continue;
    const double end = i + 1 < changes.size() ? changes[i + 1].ms : changes[i].ms;
    log << changes[i].ms << " " << end << " " << changes[i].divisor << " " << std::lround(kTimerHz / changes[i].divisor)
        << "\n";
  }
  return log.str();
}

struct Case {
  const char* name;
  std::function<void(std::vector<Change>&)> fault;                   // on what is played; the headless log stays right
  std::function<void(std::vector<std::int16_t>&)> damage = nullptr;  // on the samples afterwards
  int minToneSamples = 96;
  std::vector<std::string> failing;  // the checks that must fail; all others pass
};

std::size_t Find(const std::vector<Change>& changes, std::uint32_t divisor) {
  for (std::size_t i = 0; i < changes.size(); ++i)
    if (changes[i].divisor == divisor) return i;
  return changes.size();
}

const Case kCases[] = {
    {"AsTheGameMakesThem", [](std::vector<Change>&) {}, nullptr, 96, {}},
    {"AGapInsideTheFanfare",
     [](std::vector<Change>& c) {
       const std::size_t step8 = Find(c, Divisor(3200));
       c.insert(c.begin() + static_cast<std::ptrdiff_t>(step8), {c[step8].ms - 1, 0});
     },
     nullptr,
     96,
     {kFanfareCheck}},
    {"AFanfareStepFourMillisecondsLong",
     [](std::vector<Change>& c) {
       for (std::size_t i = Find(c, Divisor(2400)); i < c.size(); ++i) c[i].ms += 4;
     },
     nullptr,
     96,
     {kFanfareCheck}},
    {"AnErrorToneCutShort",
     [](std::vector<Change>& c) { c[Find(c, Divisor(220)) + 1].ms -= 5; },
     nullptr,
     96,
     {kErrorCheck}},
    {"ABoxToneTooLong",
     [](std::vector<Change>& c) {
       for (std::size_t i = Find(c, Divisor(150)); i < c.size(); ++i) c[i].ms += 4;
     },
     nullptr,
     96,
     {kBoxCheck}},
    {"TheLastFanfareStepOneDivisorOff",
     [](std::vector<Change>& c) { c[Find(c, Divisor(6000))].divisor -= 1; },
     nullptr,
     96,
     {kOrderCheck, kUnknownCheck, kFanfareCheck}},
    {"ClicksNotHeldForTwoMilliseconds", [](std::vector<Change>&) {}, nullptr, 48, {kClickCheck}},
    {"NoiseInTheSilence",
     [](std::vector<Change>&) {},
     [](std::vector<std::int16_t>& s) { s[static_cast<std::size_t>(3500 * 48)] = 3; },
     96,
     {kSilenceCheck, kOrderCheck, kUnknownCheck}},
    {"TheErrorToneMissing",
     [](std::vector<Change>& c) {
       const std::size_t error = Find(c, Divisor(220));
       c.erase(c.begin() + static_cast<std::ptrdiff_t>(error), c.begin() + static_cast<std::ptrdiff_t>(error) + 2);
     },
     nullptr,
     96,
     {kOrderCheck, kErrorCheck}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SoundAnalysis : public ::testing::TestWithParam<Case> {};

TEST_P(SoundAnalysis, FailsExactlyTheChecksAboutTheFault) {
  const Case& c = GetParam();
  std::vector<Change> played = GameSounds();
  c.fault(played);
  std::vector<std::int16_t> samples = Render(played, c.minToneSamples);
  if (c.damage) c.damage(samples);
  const auto expected = FindEvents(SoundsFromToneLog(ToneLog(GameSounds())));
  for (const Verdict& verdict : JudgeSound(FindSounds(samples, 48000), expected)) {
    const bool shouldFail = std::find(c.failing.begin(), c.failing.end(), verdict.check) != c.failing.end();
    EXPECT_EQ(verdict.ok, !shouldFail) << verdict.check << ": " << verdict.detail;
  }
}

INSTANTIATE_TEST_SUITE_P(Recordings, SoundAnalysis, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The measured steps of a fanfare as the speaker renders it: each within a fraction of a sample's
// worth of timing error of its 200 ms, at its divisor's frequency.
TEST(SoundAnalysis, MeasuresEachFanfareStep) {
  std::vector<Change> fanfare;
  for (int i = 1; i <= 15; ++i) fanfare.push_back({100.0 + 200 * (i - 1), Divisor(400 * i)});
  fanfare.push_back({3100, 0});
  const auto sounds = FindSounds(Render(fanfare), 48000);
  ASSERT_EQ(sounds.size(), 1u);
  ASSERT_EQ(sounds[0].steps.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    const PitchStep& step = sounds[0].steps[static_cast<std::size_t>(i)];
    // The last step ends with the 0.25 ms fade.
    EXPECT_NEAR(step.endMs - step.startMs, i == 14 ? 200.25 : 200.0, 0.1) << "step " << i + 1;
    EXPECT_NEAR(step.hz, kTimerHz / Divisor(400 * (i + 1)), 0.001 * step.hz) << "step " << i + 1;
  }
}

}  // namespace
}  // namespace e2e
