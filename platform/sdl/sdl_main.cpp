// The game's entry point on a real window: read the command line, install the SDL backend with
// the options it gave (wrapped in a recorder for --record, a replayer for --replay), and run the game.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "platform/backend.h"
#include "platform/quote.h"
#include "platform/recording/recorder.h"
#include "platform/sdl/command_line.h"
#include "platform/sdl/host.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_replay.h"

namespace {

constexpr int kCannotCreate = 73;  // the recording's file cannot be created
constexpr int kInternalError = 70;  // the run itself failed: out of memory, or a fault of ours

int RunRecorded(platform::sdl::SdlBackend& backend, const std::string& path) {
  std::string error;
  platform::recording::LineSink sink = platform::recording::FileSink(path, error);
  if (!sink) {
    std::cerr << "korvanel: cannot write the recording " << platform::Excerpt(path, 80) << ": " << error << '\n';
    return kCannotCreate;
  }
  static platform::recording::RecordingBackend recorder(backend, std::move(sink), path, std::cerr);
  // A disk that is full already is told at the end like one that fills during the game.
  recorder.Begin("korvanel " KORVANEL_VERSION, platform::recording::LocalStartText());
  platform::InstallBackend(&recorder);
  RunGame();
  return recorder.NoteExit(0);
}

int Main(const std::vector<std::string>& args) {
  platform::sdl::LaunchOptions options;
  if (const auto code = platform::sdl::HandleCommandLine(args, options, std::cout, std::cerr)) return *code;
  static platform::sdl::SdlBackend backend(options);
  if (!options.recordPath.empty()) return RunRecorded(backend, options.recordPath);
  if (!options.replayPath.empty()) return platform::sdl::ReplayInWindow(backend, options.replayPath, [] { RunGame(); }, std::cerr);
  platform::InstallBackend(&backend);
  RunGame();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever fails (memory, a fault of ours) ends the game with one line, never with an abort.
  try {
    return Main(platform::sdl::PrepareHost(argc, argv));
  } catch (const std::bad_alloc&) {
    std::cerr << "korvanel: out of memory\n";
  } catch (const std::exception& e) {
    std::cerr << "korvanel: " << platform::Excerpt(e.what(), 300) << '\n';
  }
  return kInternalError;
}
