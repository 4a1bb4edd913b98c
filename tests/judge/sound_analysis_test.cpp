// The sound analysis against recordings made by the speaker renderer the game uses: the game's
// sounds as they should be pass every check, and each fault a device path could bring (a gap in
// the fanfare, a Delay too long, a pitch off by one divisor, a click cut short, noise in the
// silence, a sound missing) fails the check that is about it, and only that one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/judge/sound_fixture.h"
#include "tests/judge/sound_verdicts.h"

namespace judge {
namespace {

using namespace fixture;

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
}  // namespace judge
