// The game's sounds told apart by their pitches: the fanfare's staircase, the error tone, the two
// tones of a closed box and the victory animation's clicks. Both the measured samples and the
// headless runner's tone log are read into the same events, so their orders can be compared.
#pragma once

#include <string>
#include <vector>

#include "tests/judge/tolerances.h"
#include "tests/judge/tone_analysis.h"

namespace judge {

enum class EventKind { Fanfare, ErrorTone, BoxTones, Click, Unknown };

// The game's pitches, in hertz, as it asks for them.
constexpr int kFanfareSteps = 15;
constexpr int kFanfareStepHz = 400;  // step i sounds at 400 · i
constexpr int kErrorHz = 220;
constexpr int kBoxHz[2] = {100, 150};
constexpr int kClickHz[2] = {10000, 3000};

struct Event {
  EventKind kind = EventKind::Unknown;
  std::vector<PitchStep> steps;
  bool oneSound = true;  // no silence inside it

  double LengthMs() const { return steps.back().endMs - steps.front().startMs; }
};

// Whether the step sounds at `hz` as the timer gives it: within 0.2 % (more for a step too short
// to be measured that closely) of the frequency of one of the two whole divisors next to
// kTimerHz / hz. Samples at 48 kHz.
// `share` is the bound of tolerances.h that the front end is held to.
bool SoundsAt(const PitchStep& step, int hz, double share);

std::vector<Event> FindEvents(const std::vector<Sound>& sounds, double pitchShare = tolerance::kPitchShare);

std::string Describe(const Event& event);
// The order of the events, repeated error tones and clicks counted once (how many a flash or an
// animation makes depends on when the key came): "fanfare fanfare error box … clicks fanfare".
std::string Outline(const std::vector<Event>& events);

}  // namespace judge
