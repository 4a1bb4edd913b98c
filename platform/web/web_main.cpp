// The game's entry point in a browser page: install the web backend, wrapped in a recorder whose
// lines the page keeps, so that the game just played can be downloaded and replayed anywhere.
#include <iostream>
#include <string>

#include "game/main_loop.h"
#include "platform/backend.h"
#include "platform/recording/recorder.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_host.h"

int main() {
  static platform::recording::RecordingBackend recorder(
      platform::web::TheWebBackend(),
      [](const std::string& line) {
        korvanel_js_record_line(line.data(), static_cast<int>(line.size()));
        return true;
      },
      "the page's recording", std::cerr);
  recorder.Begin("korvanel " KORVANEL_VERSION, platform::recording::LocalStartText());
  platform::InstallBackend(&recorder);
  RunGame();
}
