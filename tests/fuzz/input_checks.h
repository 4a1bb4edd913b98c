// The checks of the fuzz targets that feed the headless programs raw input: the runner's script
// parser with any bytes, its whole command line (options, script, outputs) with any arguments, and
// the recording parser and the replay with any bytes as a recording. Each returns what went wrong,
// "" when nothing did; the targets abort on anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

// A message line that a terminal would act on, or that copies far too much of its input.
std::string MessageFault(const std::string& text);

// ParseScript on `text`: a script it accepts must be well formed (lines in order, each shot named
// once, keys in each key command, times that never go back); a refusal must be an
// std::invalid_argument whose message names a line of the text and passes MessageFault.
std::string ScriptFaults(const std::string& text);

// The command line the fuzzer's bytes stand for: the first byte gives the number of arguments (mod
// 10), each of which ends with a NUL byte; the rest is the text of standard input. Every file the
// arguments name (the script, --shots, --final, --tones) is moved under `sandbox`, so that a run
// writes nowhere else.
struct CommandLine {
  std::vector<std::string> args;
  std::string input;
  std::optional<std::filesystem::path> finalPng;   // the last --final given, as the runner takes it
  std::optional<std::filesystem::path> tonesFile;  // the last --tones given
};
CommandLine CommandLineFromBytes(const std::uint8_t* bytes, std::size_t size, const std::filesystem::path& sandbox);

// Runs the runner on `line` with a small program that draws, sounds and reads keys; checks its exit
// code (the program's, or one of the runner's, never an internal error), its messages, the outputs
// of a run that ended well, and that no temporary file is left in `sandbox`.
std::string CommandLineFaults(const CommandLine& line, const std::filesystem::path& sandbox);

// The game played under `script` on the headless backend, recorded as the game records itself:
// the text of a recording, for seeds and tests.
std::string RecordGame(const std::string& script);

// The time limit of the fuzzer's replays: as long as its key runs', 10 minutes of virtual time.
constexpr const char* kReplayTimeLimitMs = "600000";

// `text` as a recording: Parse must refuse it with a BadRecording alone, naming a line of the text
// in a message that passes MessageFault, or take it with no more entries than lines; then the
// whole game replays it from `sandbox`/game.rec (with kReplayTimeLimitMs) and must end with the
// game's own exit code or one of the replay's, never an internal error, and printable messages.
std::string RecordingFaults(const std::string& text, const std::filesystem::path& sandbox);

}  // namespace reliability
