// RunWatched: the game from its start state, the watch hooked to the main loop's lines.
#include "tests/fuzz/watched_run.h"

#include "game/main_loop.h"
#include "game/state.h"
#include "platform/backend.h"
#include "tests/fuzz/hang_watchdog.h"

namespace reliability {

namespace {

// Unhooks the watch however the run ends.
class Observing {
 public:
  Observing(GameWatch& watch, HangWatchdog& watchdog) {
    SetMoveObserver([&watch, &watchdog] {
      // SeeLine comes first because it counts the line in, so the note's number includes the line
      // about to be recorded.
      watch.SeeLine(State(), platform::CurrentBackend().NowMicros());
      watchdog.Note("after " + std::to_string(watch.LinesSeen()) + " lines, on this board:\n" + BoardPicture(State()));
    });
  }
  ~Observing() { SetMoveObserver({}); }
  Observing(const Observing&) = delete;
  Observing& operator=(const Observing&) = delete;
};

}  // namespace

WatchedRun RunWatched(const std::string& scriptText, const platform::headless::Options& options,
                      const std::string& label, std::chrono::milliseconds hangLimit) {
  WatchedRun run;
  ResetGameState();
  {
    // The hooked callback holds references to the watchdog and to run.watch. The Observing object
    // is declared after the watchdog and so destroyed before it, also when Run throws: the
    // callback is unhooked while both are still alive.
    HangWatchdog watchdog(hangLimit, label);
    const Observing observing(run.watch, watchdog);
    run.result = platform::headless::Run(scriptText, [] { RunGame(); }, options);
  }
  RunEnd end;
  end.exitCode = run.result.exitCode;
  end.endMicros = run.result.endMicros;
  end.timeLimitMicros = options.timeLimitMs * 1000;
  // Points into run.result, which outlives the SeeEnd call below.
  end.finalFrame = &run.result.finalFrame;
  run.watch.SeeEnd(State(), end);
  return run;
}

}  // namespace reliability
