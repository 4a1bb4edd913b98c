// The libFuzzer target: the fuzzer's bytes become keys and their virtual times (key_bytes.h), the
// whole game runs on them from the welcome screen on, and any broken invariant is a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/fuzz/key_bytes.h"
#include "tests/fuzz/watched_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script = reliability::ScriptFromBytes(data, size);
  try {
    const reliability::WatchedRun run = reliability::RunWatched(script, reliability::FuzzOptions(), "the fuzzer's input (kept in build-fuzz/crashes/)",
                                                                reliability::kFuzzHangLimit);
    if (run.watch.Faults().empty()) return 0;
    std::fprintf(stderr, "== the game broke an invariant (exit code %d at %llu ms):\n", run.result.exitCode,
                 static_cast<unsigned long long>(run.result.endMicros / 1000));
    for (const std::string& fault : run.watch.Faults()) std::fprintf(stderr, "   %s\n", fault.c_str());
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "== the bytes gave a script that does not parse: %s\n", e.what());
  }
  const platform::headless::Options options = reliability::FuzzOptions();
  const platform::TimeOfDay& t = options.startTime;
  std::fprintf(stderr, "== key script (korvanel-headless - --start %02d:%02d:%02d.%02d --time-limit %llu):\n%s",
               t.hours, t.minutes, t.seconds, t.hundredths, static_cast<unsigned long long>(options.timeLimitMs),
               script.c_str());
  std::abort();
}
