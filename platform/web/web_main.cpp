// The game's entry point in a browser page: install the web backend, wrapped in a recorder whose
// lines the page keeps, so that the game just played can be downloaded and replayed anywhere.
#include <ostream>
#include <streambuf>
#include <string>

#include "game/main_loop.h"
#include "platform/backend.h"
#include "platform/recording/recorder.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_host.h"

namespace {

// Where the recorder's complaints go: the browser's console, a line at a time. Not std::cerr,
// whose iostreams (the standard streams and their stdio underneath) would cost the page about
// 20 KB of module and script for these few lines.
class ConsoleBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (c == '\n') {
      korvanel_js_console(line_.data(), static_cast<int>(line_.size()));
      line_.clear();
    } else if (line_.size() < kMaxLine) {
      line_.push_back(static_cast<char>(c));
    }
    return c;
  }

 private:
  static constexpr std::size_t kMaxLine = 1000;
  std::string line_;
};

}  // namespace

int main() {
  static ConsoleBuffer consoleBuffer;
  static std::ostream console(&consoleBuffer);
  static platform::recording::RecordingBackend recorder(
      platform::web::TheWebBackend(),
      [](const std::string& line) {
        korvanel_js_record_line(line.data(), static_cast<int>(line.size()));
        return true;
      },
      "the page's recording", console);
  recorder.Begin("korvanel " KORVANEL_VERSION, platform::recording::LocalStartText());
  platform::InstallBackend(&recorder);
  RunGame();
}
