// korvanel-e2e: the real-window test driver that scripts/test-window runs inside its own X server.
//   run      SCENARIO   the game in its window against the headless runner, frame by frame
//   computer            a human-by-computer game played by reading the window
//   display             waits for the X server (and its window manager) to be ready
// Each prints one "ok" or "FAIL" line per check and exits 0 only if every check passed. The frames
// are judged by the judge's library (tests/judge/), the sound by korvanel-judge sound.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/commands.h"
#include "tests/e2e/process.h"

namespace {

void Usage() {
  std::fprintf(
      stderr,
      "usage: korvanel-e2e run --lane NAME --script FILE --game BIN --headless BIN --out DIR [--env N=V]...\n"
      "                [--wrap ARG]... [--game-arg ARG]... [--shot-timeout MS] [--close-bound MS] [--appear-timeout MS]\n"
      "                [--exit-timeout MS]\n"
      "       korvanel-e2e computer --lane NAME --game BIN --headless BIN --out DIR --setup FILE [--record FILE]\n"
      "                [--env N=V]...\n"
      "       korvanel-e2e display [--timeout MS] [--window-manager yes]\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 64;
  }
  e2e::KillChildrenOnSignal();
  const std::string command = argv[1];
  e2e::Arguments arguments;
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag.rfind("--", 0) != 0 || i + 1 >= argc) {
      Usage();
      return 64;
    }
    arguments.values[flag.substr(2)].push_back(argv[++i]);
  }
  const std::map<std::string, std::function<int(const e2e::Arguments&)>> commands = {
      {"run", e2e::RunCommand},         {"computer", e2e::ComputerCommand},
      {"display", e2e::DisplayCommand},
  };
  const auto found = commands.find(command);
  if (found == commands.end()) {
    Usage();
    return 64;
  }
  try {
    return found->second(arguments);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvanel-e2e %s: %s\n", command.c_str(), error.what());
    return 64;
  }
}
