// Judging a recording: durations within 3 ms of the game's Delays, every click at least 2 ms,
// every sound at the speaker's one level with nothing but zeros between.
#include "tests/judge/sound_verdicts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "tests/judge/tolerances.h"

namespace judge {

namespace {

constexpr double kToleranceMs = tolerance::kLengthMs;
constexpr double kFanfareStepMs = 200.0;
constexpr double kErrorMs = 200.0;
constexpr double kBoxStepMs = 100.0;
constexpr double kMinClickMs = tolerance::kShortestClickMs;
// Every sound is the speaker at its one level; anything much quieter is noise in the silence.
constexpr double kLevelShare = tolerance::kSpeakerLevelShare;

std::string Fixed(double value, int decimals = 2) {
  std::ostringstream text;
  text.precision(decimals);
  text << std::fixed << value;
  return text.str();
}

// Steps that must last `ms` each (± kToleranceMs): the worst deviation, and the first that misses.
struct Timing {
  double worst = 0;
  std::string miss;
};

void Time(const Event& event, std::size_t from, std::size_t to, double ms, Timing& timing) {
  for (std::size_t i = from; i < to && i < event.steps.size(); ++i) {
    const PitchStep& step = event.steps[i];
    const double off = step.endMs - step.startMs - ms;
    timing.worst = std::max(timing.worst, std::abs(off));
    if (std::abs(off) > kToleranceMs && timing.miss.empty()) {
      timing.miss = "step " + std::to_string(i + 1) + " lasts " + Fixed(step.endMs - step.startMs) + " ms, not " +
                    Fixed(ms, 0) + " ± " + Fixed(kToleranceMs, 0) + " ms, in " + Describe(event);
    }
  }
}

Verdict CheckKind(const std::string& check, const std::vector<Event>& events, EventKind kind,
                  const std::function<void(const Event&, Timing&)>& measure) {
  Timing timing;
  int count = 0;
  for (const Event& event : events) {
    if (event.kind != kind) continue;
    ++count;
    if (!event.oneSound && timing.miss.empty()) timing.miss = "a gap inside " + Describe(event);
    measure(event, timing);
  }
  if (count == 0) return {check, false, "none in the samples"};
  if (!timing.miss.empty()) return {check, false, timing.miss};
  return {check, true, std::to_string(count) + " measured, worst " + Fixed(timing.worst) + " ms off"};
}

// For a sound that is none of the game's: the game's pitch nearest to its first step, and how far
// off it is, which tells a pitch slightly wrong from a sound that should not be there at all.
std::string Nearest(const Event& event, double pitchShare) {
  std::vector<int> pitches{kErrorHz, kBoxHz[0], kBoxHz[1], kClickHz[0], kClickHz[1]};
  for (int i = 1; i <= kFanfareSteps; ++i) pitches.push_back(kFanfareStepHz * i);
  const double hz = event.steps.front().hz;
  if (hz <= 0) return "";
  int nearest = pitches.front();
  for (const int pitch : pitches) {
    if (std::abs(hz / pitch - 1) < std::abs(hz / nearest - 1)) nearest = pitch;
  }
  return " the nearest of the game's pitches is " + std::to_string(nearest) + " Hz, " +
         Fixed(100 * std::abs(hz / nearest - 1)) + " % off (at most " + Fixed(100 * pitchShare, 1) +
         " % from the timer's)";
}

}  // namespace

std::vector<Verdict> JudgeSound(const std::vector<Sound>& sounds, const std::vector<Event>& expected,
                                double pitchShare) {
  std::vector<Verdict> verdicts;
  const std::vector<Event> events = FindEvents(sounds, pitchShare);
  const std::string heard = Outline(events), wanted = Outline(expected);
  if (heard == wanted) {
    verdicts.push_back({kOrderCheck, true, std::to_string(events.size()) + " events"});
  } else {
    verdicts.push_back({kOrderCheck, false, "heard \"" + heard + "\", the headless run gave \"" + wanted + "\""});
  }
  // Each strange sound its own line, up to a few: a wrong sample rate makes every sound strange.
  constexpr int kUnknownLines = 5;
  int unknown = 0;
  for (const Event& event : events) {
    if (event.kind != EventKind::Unknown || ++unknown > kUnknownLines) continue;
    verdicts.push_back({kUnknownCheck, false, Describe(event) + Nearest(event, pitchShare)});
  }
  if (unknown > kUnknownLines) {
    verdicts.push_back({kUnknownCheck, false, std::to_string(unknown - kUnknownLines) + " more such sounds"});
  }
  // A kind of sound the headless run does not make either (a game against the computer has no
  // victory clicks, a flawless one no error tone) is left to the order check.
  const auto wantedKind = [&](EventKind kind) {
    return std::any_of(expected.begin(), expected.end(), [&](const Event& e) { return e.kind == kind; });
  };
  verdicts.push_back(CheckKind(kFanfareCheck, events, EventKind::Fanfare,
                               [](const Event& e, Timing& t) { Time(e, 0, e.steps.size(), kFanfareStepMs, t); }));
  if (wantedKind(EventKind::ErrorTone)) {
    verdicts.push_back(CheckKind(kErrorCheck, events, EventKind::ErrorTone,
                                 [](const Event& e, Timing& t) { Time(e, 0, 1, kErrorMs, t); }));
  }
  verdicts.push_back(CheckKind(kBoxCheck, events, EventKind::BoxTones,
                               [](const Event& e, Timing& t) { Time(e, 0, 2, kBoxStepMs, t); }));

  int clicks = 0;
  double shortest = 1e9;
  std::string shortClick;
  for (const Event& event : events) {
    if (event.kind != EventKind::Click) continue;
    ++clicks;
    const double ms = event.LengthMs();
    shortest = std::min(shortest, ms);
    if (ms < kMinClickMs && shortClick.empty()) shortClick = Describe(event);
  }
  if (wantedKind(EventKind::Click)) {
    if (clicks == 0) {
      verdicts.push_back({kClickCheck, false, "none in the samples"});
    } else if (!shortClick.empty()) {
      verdicts.push_back({kClickCheck, false, "too short: " + shortClick});
    } else {
      verdicts.push_back(
          {kClickCheck, true, std::to_string(clicks) + " clicks, the shortest " + Fixed(shortest) + " ms"});
    }
  }

  int loudest = 0;
  for (const Sound& sound : sounds) loudest = std::max(loudest, sound.peak);
  std::string noise;
  for (const Sound& sound : sounds) {
    if (sound.peak >= kLevelShare * loudest) continue;
    noise = "a sound of peak " + std::to_string(sound.peak) + " (the speaker's level is " + std::to_string(loudest) +
            ") at " + Fixed(sound.startMs) + " ms, " + Fixed(sound.LengthMs()) + " ms long";
    break;
  }
  if (sounds.empty()) {
    verdicts.push_back({kSilenceCheck, false, "the samples hold no sound at all"});
  } else if (!noise.empty()) {
    verdicts.push_back({kSilenceCheck, false, noise});
  } else {
    verdicts.push_back({kSilenceCheck, true,
                        std::to_string(sounds.size()) + " sounds at level " + std::to_string(loudest) +
                            ", nothing between them but zeros"});
  }
  return verdicts;
}

}  // namespace judge
