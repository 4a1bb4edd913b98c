// The game's sounds as the speaker renderer the game uses plays them, and the tone log the
// headless runner writes for them: the fixture of the sound analysis's tests and the judge's.
#pragma once

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/speaker.h"
#include "tests/judge/tone_analysis.h"

namespace judge::fixture {

struct Change {
  double ms;
  std::uint32_t divisor;  // 0: silence
};

inline std::uint32_t Divisor(int hz) { return static_cast<std::uint32_t>(kTimerHz) / static_cast<std::uint32_t>(hz); }

// The game's sounds in order: a fanfare, an error tone, the two box tones, two victory frames.
inline std::vector<Change> GameSounds() {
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
inline std::vector<std::int16_t> Render(const std::vector<Change>& changes, int minToneSamples = 96) {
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
inline std::string ToneLog(const std::vector<Change>& changes) {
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

}  // namespace judge::fixture
