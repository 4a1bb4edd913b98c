// Finding sounds and their pitch steps.
//
// A rising zero crossing is placed between its two samples by linear interpolation, so periods are
// measured to a small fraction of a sample. Consecutive periods of one length (within 3 %) make a
// step. Where the pitch changes, the wave keeps its phase, so the one period that straddles the
// change is a blend of the two: its length L between P1 and P2 puts the change at
// P1 (P2 − L) / (P2 − P1) into it, since the time spent at each pitch advances the phase by the
// time over that pitch's period and the two shares add up to one cycle.
#include "tests/judge/tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace judge {

namespace {

constexpr double kSamePeriod = 0.03;

struct Group {
  int first = 0;  // index of its first period
  int last = 0;   // and of its last
  double mean = 0;

  int Size() const { return last - first + 1; }
};

// Interpolated crossings wander by a fraction of a sample, which is several per cent of the
// period of the highest pitches.
constexpr double kCrossingJitter = 0.3;
// A group this short between two others is the passage from one pitch to the next.
constexpr int kPassagePeriods = 2;

bool Fits(double period, double mean) {
  return std::abs(period - mean) <= std::max(kSamePeriod * mean, kCrossingJitter);
}

int NearestDivisor(double hz) { return hz > 0 ? static_cast<int>(std::lround(kTimerHz / hz)) : 0; }

double Mean(const std::vector<double>& periods, int first, int last) {
  double sum = 0;
  for (int i = first; i <= last; ++i) sum += periods[static_cast<std::size_t>(i)];
  return sum / (last - first + 1);
}

// Consecutive periods of one length.
std::vector<Group> GroupPeriods(const std::vector<double>& periods) {
  std::vector<Group> groups;
  for (int i = 0; i < static_cast<int>(periods.size()); ++i) {
    const double period = periods[static_cast<std::size_t>(i)];
    if (!groups.empty() && Fits(period, groups.back().mean)) {
      groups.back().last = i;
      groups.back().mean = Mean(periods, groups.back().first, i);
    } else {
      groups.push_back({i, i, period});
    }
  }
  return groups;
}

// Dissolves the short groups between two pitches: each of their periods that fits a neighbour
// joins it; the one that fits neither is the blend of the two. Returns the groups that remain and,
// for each after the first, the index of the blended period before it (-1 for none).
std::vector<Group> ResolvePassages(const std::vector<double>& periods, std::vector<Group> groups,
                                   std::vector<int>& blends) {
  std::vector<Group> kept;
  blends.clear();
  int pendingBlend = -1;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    Group group = groups[g];
    const bool inner = g > 0 && g + 1 < groups.size() && !kept.empty();
    if (inner && group.Size() <= kPassagePeriods) {
      Group& before = kept.back();
      Group& after = groups[g + 1];
      for (int i = group.first; i <= group.last; ++i) {
        const double period = periods[static_cast<std::size_t>(i)];
        if (Fits(period, before.mean) && i == before.last + 1) {
          before.last = i;
        } else if (Fits(period, after.mean) && i == group.last) {
          after.first = i;
        } else {
          pendingBlend = i;
        }
      }
      continue;
    }
    if (!kept.empty()) blends.push_back(pendingBlend);
    pendingBlend = -1;
    kept.push_back(group);
  }
  return kept;
}

// Where the pitch changes from group `a` to the next group `b`. The coarse grouping may have put
// the blended period into either group (it can lie within a few per cent of one pitch), so the
// periods at the junction are weighed again against each pitch's mean away from the junction: the
// one furthest from both is the blend; if none is off by more than the crossings' own jitter, the
// change fell on the crossing between the groups.
double Junction(const std::vector<double>& periods, const std::vector<double>& crossings, const Group& a,
                const Group& b, int blend) {
  constexpr double kJitter = 0.08;  // samples
  const double p1 = Mean(periods, a.first, std::max(a.first, a.last - 2));
  const double p2 = Mean(periods, std::min(b.last, b.first + 2), b.last);
  std::vector<int> candidates{a.last, b.first};
  if (blend >= 0) candidates.push_back(blend);
  int chosen = -1;
  double furthest = kJitter;
  for (const int i : candidates) {
    const double p = periods[static_cast<std::size_t>(i)];
    const double off = std::min(std::abs(p - p1), std::abs(p - p2));
    if (off > furthest) {
      furthest = off;
      chosen = i;
    }
  }
  if (chosen < 0 || p1 == p2) return crossings[static_cast<std::size_t>(b.first)];
  const double length = periods[static_cast<std::size_t>(chosen)];
  return crossings[static_cast<std::size_t>(chosen)] + std::clamp(p1 * (p2 - length) / (p2 - p1), 0.0, length);
}

// The pitch steps of samples [begin, end), times in samples from the file's start.
std::vector<PitchStep> Steps(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end, double rate) {
  std::vector<double> crossings;
  for (std::size_t i = begin + 1; i < end; ++i) {
    const int a = s[i - 1], b = s[i];
    if (a < 0 && b >= 0) crossings.push_back(static_cast<double>(i - 1) + static_cast<double>(-a) / (b - a));
  }
  std::vector<double> periods;
  for (std::size_t i = 1; i < crossings.size(); ++i) periods.push_back(crossings[i] - crossings[i - 1]);
  const auto ms = [&](double sample) { return sample * 1000.0 / rate; };
  std::vector<PitchStep> steps;
  if (periods.empty()) {
    steps.push_back(PitchStep{ms(static_cast<double>(begin)), ms(static_cast<double>(end)), 0, 0});
    return steps;
  }
  std::vector<int> blends;
  const std::vector<Group> groups = ResolvePassages(periods, GroupPeriods(periods), blends);
  double start = static_cast<double>(begin);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Group& group = groups[g];
    const double stepEnd = g + 1 < groups.size() ? Junction(periods, crossings, group, groups[g + 1], blends[g])
                                                 : static_cast<double>(end);
    const double hz = rate / Mean(periods, group.first, group.last);
    steps.push_back(PitchStep{ms(start), ms(stepEnd), hz, NearestDivisor(hz)});
    start = stepEnd;
  }
  return steps;
}

}  // namespace

std::vector<Sound> FindSounds(const std::vector<std::int16_t>& samples, int sampleRate) {
  std::vector<Sound> sounds;
  const std::size_t n = samples.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && samples[i] == 0) ++i;
    if (i == n) break;
    const std::size_t begin = i;
    std::size_t lastLoud = i;
    int peak = 0;
    for (std::size_t zeros = 0; i < n && zeros < kMinSilence; ++i) {
      if (samples[i] == 0) {
        ++zeros;
        continue;
      }
      zeros = 0;
      lastLoud = i;
      peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    const std::size_t end = lastLoud + 1;
    Sound sound;
    sound.startMs = static_cast<double>(begin) * 1000.0 / sampleRate;
    sound.endMs = static_cast<double>(end) * 1000.0 / sampleRate;
    sound.peak = peak;
    sound.steps = Steps(samples, begin, end, sampleRate);
    sounds.push_back(std::move(sound));
    i = end;
  }
  return sounds;
}

std::vector<Sound> SoundsFromToneLog(const std::string& text) {
  std::vector<Sound> sounds;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::istringstream fields(line);
    double start = 0, end = 0;
    int divisor = 0, hz = 0;
    if (!(fields >> start >> end >> divisor >> hz) || divisor <= 0) {
      throw std::invalid_argument("tone log line " + std::to_string(number) + " does not parse: " + line);
    }
    const PitchStep step{start, end, kTimerHz / divisor, divisor};
    if (!sounds.empty() && sounds.back().endMs == start) {
      sounds.back().endMs = end;
      sounds.back().steps.push_back(step);
      continue;
    }
    Sound sound;
    sound.startMs = start;
    sound.endMs = end;
    sound.steps.push_back(step);
    sounds.push_back(std::move(sound));
  }
  return sounds;
}

std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::int16_t> samples;
  unsigned char pair[2];
  while (in.read(reinterpret_cast<char*>(pair), 2)) {
    samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(pair[0] | pair[1] << 8)));
  }
  return samples;
}

}  // namespace judge
