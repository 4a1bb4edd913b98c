// korvanel-e2e display: waits until the X server in $DISPLAY takes connections and, with
// --window-manager yes, until a window manager runs on it. scripts/test-window calls it after
// starting Xvfb and openbox, so that no lane starts on a display that is not ready.
#include <cstdio>

#include "tests/e2e/commands.h"
#include "tests/e2e/process.h"
#include "tests/e2e/x_session.h"

namespace e2e {

int DisplayCommand(const Arguments& arguments) {
  const int timeoutMs = std::stoi(arguments.Or("timeout", "10000"));
  const bool wantManager = arguments.Or("window-manager", "no") == "yes";
  const Clock::time_point start = Clock::now();
  while (MillisSince(start) < timeoutMs) {
    XSession x;
    if (x.Ok() && (!wantManager || x.WindowManagerRuns())) return 0;
    SleepMillis(50);
  }
  std::fprintf(stderr, "korvanel-e2e display: %s not ready after %d ms\n", wantManager ? "window manager" : "X server",
               timeoutMs);
  return 1;
}

}  // namespace e2e
