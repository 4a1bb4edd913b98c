// The game's entry point on a real window: install the SDL backend and run the game.
#include "game/main_loop.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  static platform::sdl::SdlBackend backend;
  platform::InstallBackend(&backend);
  RunGame();
}
