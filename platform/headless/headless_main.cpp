// build/korvanel-headless: the whole game on the headless backend, driven by a key script.
#include <iostream>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "platform/headless/replay_runner.h"
#include "platform/headless/runner.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (platform::headless::WantsReplay(args)) return platform::headless::ReplayMain(args, [] { RunGame(); }, std::cerr);
  return platform::headless::RunnerMain(args, [] { RunGame(); }, std::cin, std::cerr);
}
