// The libFuzzer target of the recording parser and the replay: any bytes as a recording, replayed
// by the whole game (input_checks.h). Each input is bounded by the fuzzer's memory limits and by
// a hang watchdog; a broken check, a crash or an allocation past the limit stops it, input kept.
//
// KORVANEL_FUZZ_PLANT=repeats plants the fault this target exists to find: every `time` entry's
// repeats expanded into an entry each, as the parser once did, so that a few bytes ask for
// gigabytes. scripts/fuzz --plant shows that the fuzzer finds it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/recording/recording.h"
#include "tests/fuzz/hang_watchdog.h"
#include "tests/fuzz/input_checks.h"
#include "tests/fuzz/watched_run.h"

namespace {

const std::filesystem::path& Sandbox() {
  static const std::filesystem::path sandbox =
      std::filesystem::temp_directory_path() / ("korvanel-fuzz-recording-" + std::to_string(getpid()));
  return sandbox;
}

// The planted fault: an entry per repeat.
std::size_t ExpandRepeats(const std::string& text) {
  try {
    std::vector<platform::recording::Event> expanded;
    for (const platform::recording::Event& e : platform::recording::Parse(text).events) {
      expanded.insert(expanded.end(), e.repeats, e);
    }
    return expanded.size();
  } catch (const platform::recording::BadRecording&) {
    return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool planted = [] {
    const char* plant = std::getenv("KORVANEL_FUZZ_PLANT");
    return plant != nullptr && std::strcmp(plant, "repeats") == 0;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The planted fault lies in the parse: the replay's work would only slow its search. (The size is
  // looked at, so that the allocation cannot be left out.)
  if (planted) return ExpandRepeats(text) == SIZE_MAX ? -1 : 0;
  const std::filesystem::path& sandbox = Sandbox();
  std::filesystem::create_directories(sandbox);
  std::string fault;
  {
    const reliability::HangWatchdog watchdog(reliability::kFuzzHangLimit, "the recording fuzzer's input (kept in build-fuzz/crashes/)");
    fault = reliability::RecordingFaults(text, sandbox);
  }
  std::filesystem::remove_all(sandbox);
  if (fault.empty()) return 0;
  std::fprintf(stderr, "== the recording's replay: %s\n", fault.c_str());
  std::abort();
}
