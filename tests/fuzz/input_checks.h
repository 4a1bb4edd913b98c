// The checks of the fuzz targets that feed the headless runner raw input: its script parser with
// any bytes, and its whole command line (options, script, outputs) with any arguments. Each
// returns what went wrong, "" when nothing did; the targets abort on anything else.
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

}  // namespace reliability
