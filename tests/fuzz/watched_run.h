// The whole game on the headless backend under a key script, with a GameWatch on every line and on
// the end of the run: what the fuzzer, the soak and the reliability tests all do.
#pragma once

#include <cstdint>
#include <string>

#include "platform/headless/headless.h"
#include "tests/fuzz/game_watch.h"

namespace reliability {

// The fuzzer's runs: across midnight after half a minute, so the time of day's wrap is crossed, and
// bounded by 10 minutes of virtual time, enough for a 9 x 9 game and then some. (The longer the
// bound, the longer the runs that idle in an animation until it, and the fewer runs a second.)
inline platform::headless::Options FuzzOptions() {
  platform::headless::Options options;
  options.startTime = platform::TimeOfDay{23, 59, 30, 0};
  options.timeLimitMs = 10 * 60 * 1000;
  return options;
}

struct WatchedRun {
  platform::headless::RunResult result;
  GameWatch watch;
};

// Throws std::invalid_argument for a script that does not parse.
WatchedRun RunWatched(const std::string& scriptText, const platform::headless::Options& options);

}  // namespace reliability
