// Reading the step sequence of every sound as the game's events.
#include "tests/judge/sound_events.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/judge/tolerances.h"

namespace judge {

namespace {

// Names the game's sounds from one flat list of pitch steps. FindEvents strings the steps of all
// sounds together, remembering which sound each came from, then walks them once, asking SoundsAt
// which pattern begins at the current step and consuming the steps it covers. Because the list is
// flat, a fanfare broken by silence is still read as one, with oneSound cleared. Describe and
// Outline turn events into text for messages and for comparing orders.
struct Placed {
  PitchStep step;
  std::size_t sound;
};

const char* Name(EventKind kind) {
  switch (kind) {
    case EventKind::Fanfare: return "fanfare";
    case EventKind::ErrorTone: return "error";
    case EventKind::BoxTones: return "box";
    case EventKind::Click: return "clicks";
    case EventKind::Unknown: return "unknown";
  }
  return "?";
}

bool Repeats(EventKind kind) { return kind == EventKind::ErrorTone || kind == EventKind::Click; }

}  // namespace

bool SoundsAt(const PitchStep& step, int hz, double share) {
  // A step's frequency comes from its first and last crossings, each placed to about a quarter of
  // a sample: a short click is measured less closely than a long tone.
  const double samples = (step.endMs - step.startMs) * 48.0;
  // Half a sample of error over a 2 ms click of 96 samples is about 0.52 %, more than a share of
  // 0.2 %; over a 200 ms tone of 9600 samples it is 0.005 %, so the share decides. A step without
  // length gets 100 %.
  const double tolerance = std::max(share, samples > 0 ? 0.5 / samples : 1.0);
  const double exact = kTimerHz / hz;
  for (const double divisor : {std::floor(exact), std::ceil(exact)}) {
    const double expected = kTimerHz / divisor;
    if (std::abs(step.hz - expected) <= tolerance * expected) return true;
  }
  return false;
}

std::vector<Event> FindEvents(const std::vector<Sound>& sounds, double pitchShare) {
  std::vector<Placed> placed;
  for (std::size_t s = 0; s < sounds.size(); ++s)
    for (const PitchStep& step : sounds[s].steps) placed.push_back({step, s});

  std::vector<Event> events;
  // Copies the steps into one event and returns their count for the caller to advance by. The
  // range must lie within placed, which the calls of at have checked for the longer patterns.
  const auto take = [&](EventKind kind, std::size_t from, std::size_t count) {
    Event event;
    event.kind = kind;
    for (std::size_t i = from; i < from + count; ++i) {
      event.steps.push_back(placed[i].step);
      if (placed[i].sound != placed[from].sound) event.oneSound = false;
    }
    events.push_back(std::move(event));
    return count;
  };
  for (std::size_t i = 0; i < placed.size();) {
    const auto at = [&](std::size_t k, int hz) { return i + k < placed.size() && SoundsAt(placed[i + k].step, hz, pitchShare); };
    bool fanfare = true;
    // Stops at the first step that misses. If only the last of the 15 is off, no other pattern
    // fits the steps before it either, so the whole fanfare comes out as 15 Unknown events.
    for (int k = 0; k < kFanfareSteps && fanfare; ++k)
      fanfare = at(static_cast<std::size_t>(k), kFanfareStepHz * (k + 1));
    if (fanfare) {
      i += take(EventKind::Fanfare, i, kFanfareSteps);
    } else if (at(0, kBoxHz[0]) && at(1, kBoxHz[1])) {
      i += take(EventKind::BoxTones, i, 2);
    } else if (at(0, kErrorHz)) {
      i += take(EventKind::ErrorTone, i, 1);
    } else if (at(0, kClickHz[0]) || at(0, kClickHz[1])) {
      i += take(EventKind::Click, i, 1);
    } else {
      i += take(EventKind::Unknown, i, 1);
    }
  }
  return events;
}

std::string Describe(const Event& event) {
  std::ostringstream text;
  text.precision(2);
  text << std::fixed << Name(event.kind) << " at " << event.steps.front().startMs << " ms:";
  for (const PitchStep& step : event.steps) text << " " << step.hz << " Hz for " << step.endMs - step.startMs << " ms;";
  if (!event.oneSound) text << " (with silence inside)";
  return text.str();
}

std::string Outline(const std::vector<Event>& events) {
  std::string outline;
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Only neighbours merge: four clicks in a row give one word, while two fanfares in a row stay
    // two.
    if (i > 0 && Repeats(events[i].kind) && events[i].kind == events[i - 1].kind) continue;
    if (!outline.empty()) outline += ' ';
    outline += Name(events[i].kind);
  }
  return outline;
}

}  // namespace judge
