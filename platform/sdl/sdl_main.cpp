// The game's entry point on a real window: read the command line, install the SDL backend with
// the options it gave, and run the game.
#include <iostream>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "platform/backend.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  platform::sdl::LaunchOptions options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto code = platform::sdl::HandleCommandLine(args, options, std::cout, std::cerr)) return *code;
  static platform::sdl::SdlBackend backend(options);
  platform::InstallBackend(&backend);
  RunGame();
}
