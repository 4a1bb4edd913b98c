// The checks of a recording of the game's speaker: the order of its sounds against the headless
// run's, the fanfare's steps, the error tone, the box tones, the victory clicks and the silence
// between them, each with a verdict and what was measured.
#pragma once

#include <string>
#include <vector>

#include "tests/judge/sound_events.h"

namespace judge {

struct Verdict {
  std::string check;
  bool ok = false;
  std::string detail;  // what was measured, or what is wrong
};

inline const std::string kOrderCheck = "sounds in the order of the headless run";
inline const std::string kUnknownCheck = "a sound the game does not make";
inline const std::string kFanfareCheck = "fanfare: 15 steps of 400 Hz times i, 200 ms each, no gap";
inline const std::string kErrorCheck = "error tone: 220 Hz for 200 ms";
inline const std::string kBoxCheck = "box tones: 100 Hz then 150 Hz, 100 ms each";
inline const std::string kClickCheck = "victory clicks of at least 2 ms";
inline const std::string kSilenceCheck = "silence exactly 0 between sounds";

// `sounds` measured from the samples; `expected` the events of the headless run's tone log. One
// verdict per check above (kUnknownCheck only for a sound that is none of the game's).
// `pitchShare` is the bound of tolerances.h that the front end is held to.
std::vector<Verdict> JudgeSound(const std::vector<Sound>& sounds, const std::vector<Event>& expected,
                                double pitchShare = tolerance::kPitchShare);

}  // namespace judge
