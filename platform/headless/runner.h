// The headless runner's command line: run a program under a key script and write what it showed
// and sounded. build/korvanel-headless runs the game with it; tests run small programs with it.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace platform::headless {

constexpr int kUsageError = 64;   // a bad command line, or a script that cannot be read or parsed
constexpr int kOutputError = 73;  // a screenshot or the tone log could not be written

// `args` are the command-line arguments after the program name. Returns the exit code: the
// program's own, kScriptRanOut, kTimeLimit, or one of the runner's errors above.
int RunnerMain(const std::vector<std::string>& args, const std::function<void()>& program, std::istream& in,
               std::ostream& err);

}  // namespace platform::headless
