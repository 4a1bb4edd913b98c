// The speaker's sound measured from its samples: where each sound starts and ends, and the
// stretches of one pitch inside it, found from the square wave's rising zero crossings. Used on
// the file that SDL's disk audio driver writes, and, for the expected order of sounds, on the
// headless runner's tone log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace judge {

constexpr double kTimerHz = 1193182.0;

// A stretch of one pitch.
struct PitchStep {
  double startMs = 0;
  double endMs = 0;
  double hz = 0;
  int divisor = 0;  // the timer divisor whose frequency is nearest to hz
};

// A run of samples that are not silent, with gaps of less than kMinSilence zero samples taken as
// part of it (a square wave crosses zero on its way).
struct Sound {
  double startMs = 0;
  double endMs = 0;
  int peak = 0;  // the largest magnitude of its samples
  std::vector<PitchStep> steps;

  double LengthMs() const { return endMs - startMs; }
};

constexpr int kMinSilence = 4;

std::vector<Sound> FindSounds(const std::vector<std::int16_t>& samples, int sampleRate);

// The sounds of a tone log ("START END DIVISOR HZ" a line): tones that follow each other without
// a gap make one sound. Throws std::invalid_argument for a line that does not parse.
std::vector<Sound> SoundsFromToneLog(const std::string& text);

// Reads signed 16-bit little-endian mono samples; throws std::runtime_error when it cannot.
std::vector<std::int16_t> ReadSamples(const std::string& path);

}  // namespace judge
