// The speaker renderer: the square wave's pitch, symmetry, edges, gaps and shortest tones, and the
// clock that places each change on the device's samples whatever the device's timing.
#include "platform/speaker.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace {

using platform::SampleClock;
using platform::Speaker;
using platform::SpeakerConfig;
using platform::SquareWave;

const SpeakerConfig kConfig{};  // 48 kHz, 10 ms latency, amplitude 0.25, 12-sample ramp, 2 ms minimum
const float kA = kConfig.amplitude;
constexpr std::uint32_t kDivisor400 = 2983;    // 399.99 Hz
constexpr std::uint32_t kDivisor800 = 1491;    // 800.26 Hz
constexpr std::uint32_t kDivisor1000 = 1193;   // 1000.15 Hz
constexpr std::uint32_t kDivisor10000 = 119;   // 10026.7 Hz

struct Change {
  std::uint64_t at;
  std::uint32_t divisor;
};

std::vector<float> RenderWave(const std::vector<Change>& changes, std::size_t count) {
  SquareWave wave(kConfig);
  for (const Change& c : changes) wave.Schedule(c.at, c.divisor);
  std::vector<float> out(count);
  // In device-sized pieces, so that a change inside a piece is exercised as well as one at its start.
  for (std::size_t done = 0; done < count; done += 384) {
    wave.Render(out.data() + done, std::min<std::size_t>(384, count - done));
  }
  return out;
}

long FirstNonZero(const std::vector<float>& s, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] != 0.0f) return static_cast<long>(i);
  }
  return -1;
}

long LastNonZero(const std::vector<float>& s) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] != 0.0f) return static_cast<long>(i);
  }
  return -1;
}

float MaxStep(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float step = 0;
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < s.size(); ++i) {
    step = std::max(step, std::fabs(s[i] - s[i - 1]));
  }
  return step;
}

// Index of the first sign change from positive to negative at or after `from`.
long NextFallingEdge(const std::vector<float>& s, std::size_t from) {
  for (std::size_t i = std::max<std::size_t>(from, 1); i < s.size(); ++i) {
    if (s[i - 1] > 0 && s[i] <= 0) return static_cast<long>(i);
  }
  return -1;
}

struct WaveCase {
  std::string name;
  std::vector<Change> changes;
  std::size_t length;
  std::function<void(const std::vector<float>&)> check;
};

std::vector<WaveCase> WaveCases() {
  return {
      {"SilenceIsExactlyZero", {}, 4800,
       [](const std::vector<float>& s) { EXPECT_EQ(FirstNonZero(s), -1); }},
      {"NoSoundWithoutToneStaysZero", {{100, 0}, {200, 0}}, 4800,
       [](const std::vector<float>& s) { EXPECT_EQ(FirstNonZero(s), -1); }},
      {"ToneStartsAtItsSample", {{1000, kDivisor1000}}, 4800,
       [](const std::vector<float>& s) {
         // The band-limited rising edge is centred on the start sample, which is therefore 0.
         EXPECT_EQ(FirstNonZero(s), 1001);
       }},
      {"StartFromSilenceIsSoftened", {{1000, kDivisor1000}}, 4800,
       [](const std::vector<float>& s) {
         // Full level at once would be a step of the whole amplitude.
         EXPECT_LE(MaxStep(s, 995, 1000 + 2 * 12), 0.25f * kA);
         EXPECT_NEAR(s[1000 + 14], kA, 1e-6);  // and then the full level
       }},
      {"EdgesAreBandLimited", {{0, kDivisor1000}}, 48000,
       [](const std::vector<float>& s) {
         // A naive square jumps by twice the amplitude in one sample.
         EXPECT_LE(MaxStep(s, 100, s.size()), 1.55f * kA);
         EXPECT_GT(MaxStep(s, 100, s.size()), 1.0f * kA);
       }},
      {"NoSoundEndsExactlyAfterTheRamp", {{0, kDivisor1000}, {4800, 0}}, 9600,
       [](const std::vector<float>& s) {
         EXPECT_EQ(LastNonZero(s), 4800 + 12 - 2);
         for (int i = 0; i < 12; ++i) {
           EXPECT_LE(std::fabs(s[4800 + static_cast<std::size_t>(i)]), kA * static_cast<float>(11 - i) / 12 + 1e-6f) << i;
         }
       }},
      {"TenMicrosecondToneLastsTwoMilliseconds", {{1000, kDivisor10000}, {1000, 0}}, 4800,
       [](const std::vector<float>& s) {
         EXPECT_EQ(FirstNonZero(s), 1001);
         EXPECT_GE(LastNonZero(s) - 1000, 96);       // 2 ms at 48 kHz
         EXPECT_LE(LastNonZero(s) - 1000, 96 + 12);  // and then only the fade
         // Heard at full level, not a fade in running straight into a fade out.
         float peak = 0;
         for (std::size_t i = 1000; i < 1096; ++i) peak = std::max(peak, std::fabs(s[i]));
         EXPECT_GT(peak, 0.9f * kA);
       }},
      {"ASecondClickWithinTheFirstOnesTwoMillisecondsIsHeardAfterIt",
       {{1000, kDivisor10000}, {1000, 0}, {1010, 397}, {1010, 0}}, 4800,
       [](const std::vector<float>& s) {
         // The victory animation clicks at 10 kHz, then at 3 kHz a few microseconds of drawing
         // later: each is held for its 2 ms and fades out, one after the other.
         EXPECT_GE(LastNonZero(s) - 1000, 2 * 96 + 12);
         EXPECT_LE(LastNonZero(s) - 1000, 2 * 96 + 2 * 12);
         // The first fades to silence before the second starts, on its rising edge.
         int quiet = 0;
         for (std::size_t i = 1096; i < 1096 + 24; ++i) quiet += s[i] == 0.0f ? 1 : 0;
         EXPECT_GE(quiet, 1);
       }},
      {"StopAfterTheMinimumIsNotDelayed", {{1000, kDivisor1000}, {1000 + 240, 0}}, 4800,
       [](const std::vector<float>& s) { EXPECT_EQ(LastNonZero(s), 1000 + 240 + 12 - 2); }},
      {"ConsecutiveTonesLeaveNoGap", {{0, kDivisor400}, {9600, kDivisor800}, {19200, 0}}, 24000,
       [](const std::vector<float>& s) {
         // A gap (or a fade between the tones) is a run of quiet samples; a band-limited edge
         // has at most one sample near zero.
         int quietRun = 0;
         for (std::size_t i = 12; i < 19200; ++i) {
           quietRun = std::fabs(s[i]) < kA / 2 ? quietRun + 1 : 0;
           ASSERT_LT(quietRun, 3) << "at sample " << i;
         }
       }},
      {"PitchChangeKeepsThePhase", {{0, kDivisor400}, {9600 + 30, kDivisor800}}, 19200,
       [](const std::vector<float>& s) {
         // At 400 Hz a cycle is 120 samples: sample 9630 is a quarter into a high half. The rest of
         // that half, a quarter cycle, passes at 800 Hz in 15 samples; a restarted phase would
         // hold the level for a whole half cycle of 30.
         EXPECT_NEAR(NextFallingEdge(s, 9630), 9630 + 15, 1);
       }},
  };
}

TEST(SpeakerWave, Cases) {
  for (const WaveCase& c : WaveCases()) {
    SCOPED_TRACE(c.name);
    c.check(RenderWave(c.changes, c.length));
  }
}

struct PitchCase {
  std::uint32_t divisor;
};
void PrintTo(const PitchCase& c, std::ostream* out) { *out << "divisor " << c.divisor; }

class SpeakerPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(SpeakerPitch, PeriodAndSymmetry) {
  const std::uint32_t divisor = GetParam().divisor;
  const std::vector<float> s = RenderWave({{0, divisor}}, 48000 + 100);
  // One second from sample 100 on, past the fade in.
  int crossings = 0;
  double sum = 0;
  float high = -1, low = 1;
  for (std::size_t i = 101; i < s.size(); ++i) {
    if ((s[i] > 0) != (s[i - 1] > 0)) ++crossings;
    sum += s[i];
    high = std::max(high, s[i]);
    low = std::min(low, s[i]);
  }
  const double hz = static_cast<double>(platform::kTimerHz) / divisor;
  EXPECT_NEAR(crossings, 2 * hz, 2.0);
  EXPECT_NEAR(high, kA, 1e-3);
  EXPECT_NEAR(low, -kA, 1e-3);
  EXPECT_NEAR(sum / 48000, 0.0, 1e-3 * kA);
}

INSTANTIATE_TEST_SUITE_P(Pitches, SpeakerPitch,
                         ::testing::Values(PitchCase{kDivisor400}, PitchCase{kDivisor1000},
                                           PitchCase{199} /* 5996 Hz, the fanfare's top */,
                                           PitchCase{kDivisor10000}),
                         [](const auto& info) { return "Divisor" + std::to_string(info.param.divisor); });

// The whole speaker on an ideal device: buffers of 384 samples asked for exactly on time.
struct Posted {
  std::uint64_t micros;
  std::uint32_t divisor;
};

std::vector<float> RenderSpeaker(const std::vector<Posted>& posts, std::size_t buffers) {
  Speaker speaker(kConfig);
  speaker.Start(0);
  std::vector<float> out(buffers * 384);
  std::size_t next = 0;
  for (std::size_t k = 0; k < buffers; ++k) {
    const std::uint64_t now = k * 8000;  // 384 samples at 48 kHz
    for (; next < posts.size() && posts[next].micros < now; ++next) speaker.Post(posts[next].micros, posts[next].divisor);
    speaker.Render(now, out.data() + k * 384, 384);
  }
  return out;
}

TEST(SpeakerTiming, ChangeLandsAtItsTimePlusTheLatency) {
  struct Case {
    std::uint64_t micros;
    long sample;  // micros × 48 kHz, rounded, plus 480
  };
  const Case cases[] = {{0, 480}, {50000, 2880}, {12345, 1073}, {7999, 864}, {8001, 864}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.micros);
    const std::vector<float> s = RenderSpeaker({{c.micros, kDivisor1000}, {c.micros + 100000, 0}}, 40);
    EXPECT_EQ(FirstNonZero(s), c.sample + 1);  // the start sample itself is the edge's middle, 0
    EXPECT_EQ(LastNonZero(s), c.sample + 4800 + 12 - 2);
  }
}

TEST(SpeakerTiming, ChangeMadeDuringAStallIsDueWhenTheDeviceResumes) {
  Speaker speaker(kConfig);
  speaker.Start(0);
  std::vector<float> out(60 * 384);
  const auto render = [&](int k, double now) {
    speaker.Render(static_cast<std::uint64_t>(now), out.data() + k * 384, 384);
  };
  for (int k = 0; k < 20; ++k) render(k, k * 8000.0);
  // The device stops asking for 250 ms; a tone is started 2 ms before it asks again.
  const double resume = 20 * 8000.0 + 250000;
  speaker.Post(static_cast<std::uint64_t>(resume - 2000), kDivisor1000);
  speaker.Post(static_cast<std::uint64_t>(resume + 100000), 0);
  for (int k = 20; k < 60; ++k) render(k, resume + (k - 20) * 8000.0);
  // 2 ms before the device's sample 20 × 384, plus the latency; not a stall's length later.
  EXPECT_EQ(FirstNonZero(out), 20 * 384 - 96 + 480 + 1);
  EXPECT_EQ(LastNonZero(out), 20 * 384 - 96 + 480 + 4896 + 12 - 2);
}

// Most outputs that start again after a stall ask for a second buffer as soon as the first is
// handed over, and only then settle into their pace: the first reading stands a buffer late. A tone
// started just before the resume keeps its length when the speaker is told the device does so;
// told nothing, the relation comes down through the tone and stretches it.
TEST(SpeakerTiming, FirstToneAfterAStallKeepsItsLengthWhenTheDeviceRefills) {
  SpeakerConfig config = kConfig;
  config.resumeFillSamples = 384;
  Speaker speaker(config);
  speaker.Start(0);
  std::vector<float> out(80 * 384);
  const double resume = 20 * 8000.0 + 4000000;
  for (int k = 0; k < 80; ++k) {
    // Every 8 ms; then 4 s of nothing, and two buffers back to back.
    const double now = k < 20 ? k * 8000.0 : k == 20 ? resume : resume + (k - 21) * 8000.0 + 100;
    if (k == 20) speaker.Post(static_cast<std::uint64_t>(resume - 500), kDivisor1000);
    if (k == 34) speaker.Post(static_cast<std::uint64_t>(resume - 500 + 100000), 0);
    speaker.Render(static_cast<std::uint64_t>(now), out.data() + k * 384, 384);
  }
  // 100 ms and the fade; the device's readings after the resume lie 0.1 ms from what the speaker
  // was told, followed gently. (Told nothing, the tone came out 334 samples, 7 ms, long.)
  EXPECT_NEAR(LastNonZero(out) - FirstNonZero(out), 4800 + 12 - 2, 5);
}

// A device stopped on purpose for less than a stall (its buffer kept, so its readings jump by the
// gap alone, 7 ms): told, the speaker takes the jump at once, and the tone that follows keeps its
// length instead of losing 2 % while the relation follows.
TEST(SpeakerTiming, AShortStopOnPurposeLeavesTheNextToneItsLength) {
  Speaker speaker(kConfig);
  speaker.Start(0);
  std::vector<float> out(60 * 384);
  for (int k = 0; k < 60; ++k) {
    const double now = k * 8000.0 + (k >= 20 ? 7000 : 0);
    if (k == 20) {
      speaker.Resumed();
      speaker.Post(static_cast<std::uint64_t>(now - 500), kDivisor1000);
    }
    if (k == 33) speaker.Post(static_cast<std::uint64_t>(20 * 8000.0 + 7000 - 500 + 100000), 0);
    speaker.Render(static_cast<std::uint64_t>(now), out.data() + k * 384, 384);
  }
  EXPECT_NEAR(LastNonZero(out) - FirstNonZero(out), 4800 + 12 - 2, 2);
}

// An output that has just started reports late at first; a tone from silence made just after its
// readings are right keeps its exact length: the relation took them at once, instead of slewing
// through the tone and stretching it.
TEST(SpeakerTiming, FirstToneAfterALateStartKeepsItsLength) {
  struct Case {
    const char* name;
    int requestSamples;  // what the device asks for at a time
    int lateRequests;    // the first ones come late...
    int lateMicros;      // ...by this much
  };
  const Case cases[] = {
      // Its first callbacks come 10 ms behind the samples they ask for, within the latency's room.
      {"ThreeBuffersTenMillisecondsLate", 384, 3, 10000},
      // A PulseAudio stream's first request, with its buffer empty, stands 2 ms behind the ones
      // that follow at once and keep pace. (Followed gently, the tone came out 94 samples long.)
      {"FirstRequestTwoMillisecondsLate", 96, 1, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeakerConfig config = kConfig;
    config.latencySamples = 384 + 480;
    Speaker speaker(config);
    speaker.Start(0);
    const int requests = 16000 / c.requestSamples;
    const std::uint64_t period = static_cast<std::uint64_t>(c.requestSamples) * 1000000 / 48000;
    std::vector<float> out(static_cast<std::size_t>(requests * c.requestSamples));
    const int toneFrom = c.lateRequests + 1;
    const std::uint64_t toneAt = toneFrom * period + 1;
    bool ended = false;
    for (int k = 0; k < requests; ++k) {
      const std::uint64_t now = static_cast<std::uint64_t>(k) * period + (k < c.lateRequests ? c.lateMicros : 0);
      // Each change is made when its time comes, as the program makes them.
      if (k == toneFrom) speaker.Post(toneAt, kDivisor1000);
      if (!ended && now > toneAt + 200000) {
        speaker.Post(toneAt + 200000, 0);
        ended = true;
      }
      speaker.Render(now, out.data() + k * c.requestSamples, static_cast<std::size_t>(c.requestSamples));
    }
    EXPECT_EQ(LastNonZero(out) - FirstNonZero(out), 9600 + 12 - 3);
  }
}

// A feed that renders ahead of the program (the page: 40 ms of lead, topped up every 10 ms) and a
// Delay that wakes late: the program ends the tone only after the late feed, stamped with the
// Delay's deadline. Stopped at SamplesBefore(deadline), the feed leaves that change its sample;
// rendering the whole lead instead lengthened the tone by the lateness beyond 10 ms.
TEST(SpeakerTiming, AFeedAheadStopsWhereTheDelaysChangeWillFall) {
  SpeakerConfig config = kConfig;
  config.bufferSamples = 1920;
  config.latencySamples = 1920 + 480;
  const std::uint64_t kDeadline = 100000;
  for (const std::uint64_t late : {0, 20000, 28000}) {
    SCOPED_TRACE(late);
    Speaker speaker(config);
    speaker.Start(0);
    std::vector<float> out;
    // At `now`, the device at its sample for `now`: tops the lead up, no further than `until`.
    const auto feed = [&](std::uint64_t now, std::uint64_t until) {
      const std::size_t played = static_cast<std::size_t>(now * 48 / 1000);
      std::size_t count = played + 1920 - std::min(out.size(), played + 1920);
      if (until != 0) count = std::min(count, speaker.SamplesBefore(until));
      const std::size_t from = out.size();
      out.resize(from + count);
      const std::uint64_t at = now + (from - played) * 1000 / 48;
      speaker.Render(at, out.data() + from, count);
    };
    speaker.Post(0, kDivisor1000);
    for (std::uint64_t now = 0; now < kDeadline; now += 10000) feed(now, kDeadline);
    feed(kDeadline + late, kDeadline);  // the late wake, before the program goes on
    speaker.Post(kDeadline, 0);
    for (std::uint64_t now = kDeadline + late + 10000; now < 300000; now += 10000) feed(now, 0);
    EXPECT_NEAR(LastNonZero(out) - FirstNonZero(out), 4800 + 12 - 2, 2);
  }
}

// The clock under devices that ask for their buffers with different timing. Whatever the device
// does, a change posted after one callback must land at or after the next callback's first sample
// (otherwise it is clipped or lost), be written within a bounded time, and keep its distance from
// the change before it (a tone's length) unless the device's clock itself drifts.
struct DeviceCase {
  std::string name;
  std::function<double(int)> callbackMicros;  // when the device asks for buffer k
  int settleBuffers;                          // checks of latency and lengths start after these
  double maxWriteMicros;                      // from the post to the callback that writes it
  double maxLengthErrorSamples;               // of a 200 ms tone
  int skipFrom = 0, skipTo = 0;               // nor are made for posts in these buffers
  bool followDeviceClock = true;
};

double Jitter(int k) {  // deterministic, in [-1, 1)
  std::uint32_t x = static_cast<std::uint32_t>(k) * 2654435761u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return static_cast<double>(x % 2000) / 1000.0 - 1.0;
}

std::vector<DeviceCase> DeviceCases() {
  const double period = 8000;
  return {
      // Changes are written within one buffer of their latency's end, 8 ms after they are made.
      {"Ideal", [=](int k) { return 3000 + k * period; }, 0, 8000 + 1, 1},
      // For the first half second, while the relation comes down from where the burst left it,
      // tones come out up to 2 % short.
      {"PrefillsThreeBuffersAtOnce", [=](int k) { return k < 3 ? 5000.0 : 5000 + (k - 2) * period; }, 80,
       8000 + 1, 1},
      {"JittersByOneAndAHalfMilliseconds", [=](int k) { return 3000 + k * period + 1500 * Jitter(k); }, 50,
       8000 + 3000, 48},
      // A drifting device clock is followed: the tones drift with it, the latency does not grow.
      {"ClockOnePercentSlow", [=](int k) { return 3000 + k * period * 1.01; }, 200, 8000 + 1000, 0.01 * 9600 + 10},
      {"ClockOnePercentFast", [=](int k) { return 3000 + k * period * 0.99; }, 50, 8000 + 1, 0.01 * 9600 + 10},
      // Changes mapped before the stall move when it ends (see the Speaker test above).
      {"StallsForQuarterSecond", [=](int k) { return 3000 + k * period + (k >= 400 ? 250000.0 : 0.0); }, 0,
       8000 + 1, 1, 360, 401},
      {"StartsLate", [=](int k) { return 150000 + k * period; }, 1, 8000 + 1, 1},
      // A driver writing a file falls behind by its sleeps' overshoot: the file keeps the
      // program's timeline, every tone its exact length, and the backlog grows instead.
      {"FileDriverOnePercentSlow", [=](int k) { return 3000 + k * period * 1.01; }, 0, 1e9, 1, 0, 0, false},
      {"FileDriverStalls", [=](int k) { return 3000 + k * period + (k >= 400 ? 250000.0 : 0.0); }, 0, 1e9, 1, 0, 0,
       false},
  };
}

TEST(SpeakerClock, FollowsTheDevice) {
  for (const DeviceCase& c : DeviceCases()) {
    SCOPED_TRACE(c.name);
    const int buffers = 2500;  // 20 s
    std::vector<double> times(buffers);
    for (int k = 0; k < buffers; ++k) times[static_cast<std::size_t>(k)] = c.callbackMicros(k);
    // The clock as each callback leaves it; a change posted at t is mapped by the last of these
    // before t, and the next callback renders from the next buffer on.
    SpeakerConfig config = kConfig;
    config.followDeviceClock = c.followDeviceClock;
    SampleClock clock(config);
    clock.Start(0);
    std::vector<SampleClock> after;
    for (int k = 0; k < buffers; ++k) {
      clock.Observe(static_cast<std::uint64_t>(times[static_cast<std::size_t>(k)]), static_cast<std::uint64_t>(k) * 384);
      after.push_back(clock);
    }
    const auto lastCallbackBefore = [&](double t) {
      return static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    };
    double worstWrite = 0;
    double worstLength = 0;
    int late = 0;
    for (std::size_t k = 1; k + 40 < times.size(); ++k) {
      // Posted just after one callback and just before the next.
      for (const double posted : {times[k - 1] + 1, times[k] - 1}) {
        if (posted <= times[k - 1]) continue;  // callbacks at the same moment
        const std::size_t last = lastCallbackBefore(posted);
        const std::int64_t sample = after[last].SampleFor(static_cast<std::uint64_t>(posted));
        if (sample < static_cast<std::int64_t>(last + 1) * 384) ++late;
        if (static_cast<int>(k) <= c.settleBuffers) continue;
        if (static_cast<int>(k) >= c.skipFrom && static_cast<int>(k) <= c.skipTo) continue;
        worstWrite = std::max(worstWrite, times[static_cast<std::size_t>(sample / 384)] - posted);
        // A 200 ms tone started then: its end is mapped by the clock as it is 200 ms later.
        const double ended = posted + 200000;
        const std::int64_t endSample =
            after[lastCallbackBefore(ended)].SampleFor(static_cast<std::uint64_t>(ended));
        worstLength = std::max(worstLength, std::fabs(static_cast<double>(endSample - sample) - 9600));
      }
    }
    EXPECT_EQ(late, 0);
    EXPECT_LE(worstWrite, c.maxWriteMicros);
    EXPECT_LE(worstLength, c.maxLengthErrorSamples);
  }
}

}  // namespace
