// The whole game on the headless backend under a key script, with a GameWatch on every line and on
// the end of the run: what the fuzzer, the soak and the reliability tests all do.
#pragma once

#include <chrono>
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

// Far beyond what any run's lines take apart: at most 5 ms measured in the normal build and 121 ms
// under the sanitizers (the computer soak test), so a machine loaded many times over stays clear.
constexpr std::chrono::milliseconds kHangLimit{60'000};
// The fuzzer's: below libFuzzer's own limit of 30 s, so that the watchdog's report comes first.
constexpr std::chrono::milliseconds kFuzzHangLimit{20'000};

// Throws std::invalid_argument for a script that does not parse. A run in which no line comes for
// `hangLimit` of wall time aborts the process, naming `label` (how to play the run again) and
// showing the board it hangs on.
WatchedRun RunWatched(const std::string& scriptText, const platform::headless::Options& options,
                      const std::string& label = "a watched run",
                      std::chrono::milliseconds hangLimit = kHangLimit);

}  // namespace reliability
