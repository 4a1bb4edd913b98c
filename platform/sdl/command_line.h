// The game's command line: --help, --version, and the options that set how the window and the
// sound start. No argument at all starts the game as it always has, silently.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/launch_options.h"

namespace platform::sdl {

constexpr int kCommandLineError = 64;  // a bad argument, as the headless runner answers one
constexpr int kScaleLimit = 16;        // --scale 1 to 16: a 10240 × 7680 window is already absurd

// `args` are the arguments after the program name. Fills `options` and returns nothing when the
// game should start; otherwise returns the exit code, having written the help or version to
// `out`, or the bad argument and the usage to `err`.
std::optional<int> HandleCommandLine(const std::vector<std::string>& args, LaunchOptions& options,
                                     std::ostream& out, std::ostream& err);

}  // namespace platform::sdl
