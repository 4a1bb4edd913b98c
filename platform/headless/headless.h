// The headless backend: the whole program on a virtual clock, keys from a script, screenshots and
// a log of the tones. Used by the runner build/korvanel-headless, by the tests and by the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/headless/output_file.h"
#include "platform/headless/script.h"

namespace platform::headless {

// Exit codes of a run that the program itself did not end.
constexpr int kScriptRanOut = 3;  // the program waited for a key and the script had none left
constexpr int kTimeLimit = 4;     // the virtual clock passed Options::timeLimitMs

struct Tone {
  std::uint64_t startMicros = 0;
  std::uint64_t endMicros = 0;
  std::uint32_t divisor = 0;  // the timer divisor; the tone sounds at kTimerHz / divisor
  int hz = 0;                 // the frequency the divisor gives, to the nearest Hz
};

struct Screenshot {
  std::string name;
  std::uint64_t atMicros = 0;
  Framebuffer frame;  // a copy, background colour included
};

struct Options {
  TimeOfDay startTime{12, 0, 0, 0};
  std::uint64_t timeLimitMs = 0;  // 0: none
  bool displayAvailable = true;   // false: OpenDisplay fails, as on a machine without graphics
  // Set: each shot is handed over when it is taken and not kept, so that memory stays the same
  // whatever the number of shots. Unset: the shots are kept in RunResult::shots.
  std::function<void(const Screenshot&)> onShot;
};

struct RunResult {
  int exitCode = 0;
  std::vector<Tone> tones;
  std::vector<Screenshot> shots;  // the script's shots, in order (none when Options::onShot took them)
  Framebuffer finalFrame;
  std::uint64_t endMicros = 0;
  std::size_t commandsLeft = 0;  // script commands the run ended before reaching
};

// Resets every platform service, runs `program` on a headless backend fed by `scriptText` until it
// ends (through Halt, the script running out or the time limit) and returns what it did. Throws
// std::invalid_argument for a script that does not parse.
RunResult Run(const std::string& scriptText, const std::function<void()>& program, const Options& options = {});
// The same with the script already parsed.
RunResult Run(std::vector<ScriptCommand> script, const std::function<void()>& program, const Options& options = {});

// The frame as the bytes of a PNG file; empty if libpng failed.
std::string PngBytes(const Framebuffer& frame);
// Writes the frame as a PNG file, whole or not at all (see WriteWholeFile); false, with the reason
// in `why` if given, when it could not.
bool WritePng(const Framebuffer& frame, const std::string& path, std::string* why = nullptr,
              OutputPlace place = OutputPlace::kNamed);
// One line per tone: start and end in milliseconds (three decimals), divisor, requested Hz.
std::string ToneLogText(const std::vector<Tone>& tones);

}  // namespace platform::headless
