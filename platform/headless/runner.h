// The headless runner's command line: run a program under a key script and write what it showed
// and sounded. build/korvanel-headless runs the game with it; tests run small programs with it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace platform::headless {

constexpr int kUsageError = 64;   // a bad command line, or a script that cannot be read or parsed
constexpr int kOutputError = 73;  // a screenshot or the tone log could not be written
constexpr int kInternalError = 70;  // the run itself failed: out of memory, or a fault of ours

// The virtual clock's bound unless --time-limit gives another: an hour, far beyond any game a
// script plays, yet a script of long waits ends within a second or so of work.
constexpr std::uint64_t kDefaultTimeLimitMs = 3'600'000;
constexpr std::uint64_t kMaxTimeLimitMs = 1'000'000'000'000ULL;

// --time-limit's value into `ms`: "" or the message that refuses it.
std::string ParseTimeLimit(const std::string& text, std::uint64_t& ms);

// `args` are the command-line arguments after the program name. Returns the exit code: the
// program's own, kScriptRanOut, kTimeLimit, or one of the runner's errors above.
int RunnerMain(const std::vector<std::string>& args, const std::function<void()>& program, std::istream& in,
               std::ostream& err);

}  // namespace platform::headless
