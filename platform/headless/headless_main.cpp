// build/korvanel-headless: the whole game on the headless backend, driven by a key script.
#include <iostream>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "platform/headless/replay_runner.h"
#include "platform/headless/runner.h"

int main(int argc, char** argv) {
  // Off the C library's buffers, a failed read of standard input (closed, or a folder) shows as an
  // error of std::cin instead of an empty script.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (platform::headless::WantsReplay(args)) return platform::headless::ReplayMain(args, [] { RunGame(); }, std::cerr);
  return platform::headless::RunnerMain(args, [] { RunGame(); }, std::cin, std::cerr);
}
