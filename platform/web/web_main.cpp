// The game's entry point in a browser page: install the web backend and run the game.
#include "game/main_loop.h"
#include "platform/backend.h"
#include "platform/web/web_backend.h"

int main() {
  platform::InstallBackend(&platform::web::TheWebBackend());
  RunGame();
}
