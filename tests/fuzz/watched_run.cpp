// RunWatched: the game from its start state, the watch hooked to the main loop's lines.
#include "tests/fuzz/watched_run.h"

#include "game/main_loop.h"
#include "game/state.h"
#include "platform/backend.h"

namespace reliability {

namespace {

// Unhooks the watch however the run ends.
class Observing {
 public:
  explicit Observing(GameWatch& watch) {
    SetMoveObserver([&watch] { watch.SeeLine(State(), platform::CurrentBackend().NowMicros()); });
  }
  ~Observing() { SetMoveObserver({}); }
  Observing(const Observing&) = delete;
  Observing& operator=(const Observing&) = delete;
};

}  // namespace

WatchedRun RunWatched(const std::string& scriptText, const platform::headless::Options& options) {
  WatchedRun run;
  ResetGameState();
  {
    const Observing observing(run.watch);
    run.result = platform::headless::Run(scriptText, [] { RunGame(); }, options);
  }
  RunEnd end;
  end.exitCode = run.result.exitCode;
  end.endMicros = run.result.endMicros;
  end.timeLimitMicros = options.timeLimitMs * 1000;
  end.finalFrame = &run.result.finalFrame;
  run.watch.SeeEnd(State(), end);
  return run;
}

}  // namespace reliability
