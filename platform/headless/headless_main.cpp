// build/korvanel-headless: the whole game on the headless backend, driven by a key script.
#include <iostream>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "platform/headless/runner.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return platform::headless::RunnerMain(args, [] { RunGame(); }, std::cin, std::cerr);
}
