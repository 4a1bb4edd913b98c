// Every bound the judge holds a front end to, in one place: a lane that needs another bound
// argues for it here, where every other lane sees it, instead of in a copy of the analysis.
#pragma once

#include "tests/judge/image.h"

namespace judge::tolerance {

// Frames: every pixel of the game's 640 x 480 frame as the headless runner's, once the front
// end's whole-number scale is undone. The one allowance: where a "#@ stars" step says the
// welcome's random stars show, a pixel of their light grey on either side may differ.
constexpr int kDifferingPixels = 0;
constexpr Pixel kStar{0xAA, 0xAA, 0xAA};

// Tones: a step of a sound lasts the game's Delay within this many milliseconds (the fanfare's
// 200 ms steps, the error tone's 200 ms, the box tones' 100 ms each).
constexpr double kLengthMs = 3.0;
// A step sounds at the timer divisor's frequency within this share (more for a step too short to
// be measured that closely: half a sample over its length), where the speaker plays on the
// program's own timeline (SDL's disk driver, natively and under Wine: worst 0.1 % measured).
constexpr double kPitchShare = 0.002;
// Where the speaker follows the output device's clock instead (a page's audio graph), a tone's
// edges move with the device's callbacks: a 100 ms box tone of ten periods read 0.33 % and 0.34 %
// off in two runs on two loaded cores. Its bound is this one.
constexpr double kDeviceClockPitchShare = 0.005;
// The victory animation's clicks last at least this long: shorter, a speaker does not sound them.
constexpr double kShortestClickMs = 2.0;
// Silence is exact: every sample between sounds is 0, and every sound is the speaker at its one
// level. A run of samples below this share of the loudest sound's level is noise, not a tone.
constexpr double kSpeakerLevelShare = 0.9;

// A front end whose audio output starts with the first key (a page's audio graph) may start it
// late: the first sound heard may begin inside any of its first this many + 1 steps. Those steps
// are taken from the tone log, and the length of the one it begins in is not judged.
constexpr int kLateStartSteps = 2;

}  // namespace judge::tolerance
