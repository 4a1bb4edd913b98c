// The game's command line: what each option sets, what a bad argument answers, and the built
// program's exit codes and output streams.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/command_line.h"
#include "tests/reliability/shell.h"

namespace {

using platform::sdl::HandleCommandLine;
using platform::sdl::LaunchOptions;

struct Case {
  std::vector<std::string> args;
  std::optional<int> exit;  // none: the game starts
  LaunchOptions options;    // when it starts
  std::string err;          // the first line on standard error, when there is one
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  for (const std::string& arg : c.args) out << '[' << arg << ']';
  return out;
}

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, SetsTheOptionsOrAnswersTheArgument) {
  const Case& c = GetParam();
  LaunchOptions options;
  options.scale = -1;  // left alone unless the game is to start
  std::ostringstream out, err;
  const std::optional<int> exit = HandleCommandLine(c.args, options, out, err);
  EXPECT_EQ(exit, c.exit);
  if (!c.exit) {
    EXPECT_EQ(options.fullScreen, c.options.fullScreen);
    EXPECT_EQ(options.scale, c.options.scale);
    EXPECT_EQ(options.mute, c.options.mute);
    EXPECT_EQ(options.recordPath, c.options.recordPath);
    EXPECT_EQ(options.replayPath, c.options.replayPath);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
  } else if (*c.exit == platform::sdl::kCommandLineError) {
    EXPECT_EQ(options.scale, -1);
    EXPECT_EQ(out.str(), "");
    const std::string text = err.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.err);
    EXPECT_NE(text.find("\nusage: korvanel [--fullscreen] [--scale N] [--mute]"), std::string::npos) << text;
  } else {
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str(), "");
  }
}

LaunchOptions Options(bool fullScreen, int scale, bool mute, std::string record = "", std::string replay = "") {
  return LaunchOptions{fullScreen, scale, mute, std::move(record), std::move(replay)};
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        Case{{}, std::nullopt, Options(false, 0, false), ""},
        Case{{"--fullscreen"}, std::nullopt, Options(true, 0, false), ""},
        Case{{"--mute"}, std::nullopt, Options(false, 0, true), ""},
        Case{{"--scale", "1"}, std::nullopt, Options(false, 1, false), ""},
        Case{{"--scale=16"}, std::nullopt, Options(false, 16, false), ""},
        Case{{"--mute", "--scale", "3", "--fullscreen"}, std::nullopt, Options(true, 3, true), ""},
        Case{{"--scale", "2", "--scale", "4"}, std::nullopt, Options(false, 4, false), ""},
        Case{{"--help"}, 0, {}, ""},
        Case{{"--version"}, 0, {}, ""},
        // The first of --help and --version wins, and nothing after it is looked at.
        Case{{"--version", "--bogus"}, 0, {}, ""},
        Case{{"--bogus"}, 64, {}, "korvanel: unknown option --bogus"},
        Case{{"-f"}, 64, {}, "korvanel: unknown option -f"},
        Case{{"--Mute"}, 64, {}, "korvanel: unknown option --Mute"},
        Case{{"game.keys"}, 64, {}, "korvanel: unexpected argument game.keys"},
        Case{{"-"}, 64, {}, "korvanel: unexpected argument -"},
        Case{{"/?"}, 64, {}, "korvanel: unexpected argument /?"},  // Windows' help, a path here
        Case{{"--scale"}, 64, {}, "korvanel: --scale wants a value"},
        Case{{"--scale", "0"}, 64, {}, "korvanel: --scale wants a whole number from 1 to 16, not 0"},
        Case{{"--scale", "17"}, 64, {}, "korvanel: --scale wants a whole number from 1 to 16, not 17"},
        Case{{"--scale", "-2"}, 64, {}, "korvanel: --scale wants a whole number from 1 to 16, not -2"},
        Case{{"--scale", "2x"}, 64, {}, "korvanel: --scale wants a whole number from 1 to 16, not 2x"},
        Case{{"--scale="}, 64, {}, "korvanel: --scale wants a whole number from 1 to 16, not "},
        Case{{"--mute", "--bogus", "--help"}, 64, {}, "korvanel: unknown option --bogus"},
        Case{{"--record", "game.rec"}, std::nullopt, Options(false, 0, false, "game.rec"), ""},
        Case{{"--replay", "game.rec", "--mute"}, std::nullopt, Options(false, 0, true, "", "game.rec"), ""},
        Case{{"--record"}, 64, {}, "korvanel: --record wants a file name"},
        Case{{"--replay", ""}, 64, {}, "korvanel: --replay wants a file name"},
        Case{{"--record", "a", "--replay", "b"}, 64, {}, "korvanel: --record and --replay do not go together"},
        Case{{"--record", "a", "--record", "b"}, 64, {}, "korvanel: --record is given twice: one game, one recording"},
        Case{{"--\x1b]0;owned\x07"}, 64, {}, "korvanel: unknown option --\\x1b]0;owned\\x07"}));

// The built program: standard output and standard error apart, and the exit code. No display is
// reachable from the command, so a game that starts stops at once with the graphics error.
struct ProgramRun {
  int exit;
  std::string out;
  std::string err;
};

ProgramRun RunGame(const std::string& args) {
  const std::string program = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + KORVANEL_GAME_BIN + " " + args;
  // Shell sends standard error to the pipe as well: inside the braces it has gone already.
  const reliability::Output out = reliability::Shell("{ " + program + " 2>/dev/null; }");
  const reliability::Output err = reliability::Shell("{ " + program + " 2>&1 >/dev/null; }");
  EXPECT_EQ(out.ExitCode(), err.ExitCode());
  return ProgramRun{out.ExitCode(), out.text, err.text};
}

TEST(GameProgram, VersionAndHelpNeedNoDisplay) {
  const ProgramRun version = RunGame("--version");
  EXPECT_EQ(version.exit, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("korvanel [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
  EXPECT_EQ(version.err, "");
  const ProgramRun help = RunGame("--help");
  EXPECT_EQ(help.exit, 0);
  for (const char* option : {"--fullscreen", "--scale N", "--mute", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // An 80-column console wraps a line of 80 characters or more (a full one adds an empty line).
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  EXPECT_EQ(help.err, "");
}

TEST(GameProgram, ABadArgumentIsNamedOnStandardErrorWithExit64) {
  const ProgramRun bad = RunGame("--scale 99");
  EXPECT_EQ(bad.exit, 64);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "korvanel: --scale wants a whole number from 1 to 16, not 99\n"
                     "usage: korvanel [--fullscreen] [--scale N] [--mute]\n"
                     "                [--record FILE | --replay FILE] [--help] [--version]\n");
}

TEST(GameProgram, AcceptedOptionsGoOnToStartTheGame) {
  // Without a display the game answers as it always has: the graphics error and exit 1.
  for (const char* args : {"", "--fullscreen --scale 2 --mute"}) {
    SCOPED_TRACE(args);
    const ProgramRun run = RunGame(args);
    EXPECT_EQ(run.exit, 1);
    // SDL's own video drivers may say why they found no display before it.
    const std::string error = "BGI Error: Graphics not initialized (use InitGraph)\n";
    const std::string all = run.out + run.err;
    EXPECT_TRUE(all.ends_with(error)) << all;
  }
}

}  // namespace
