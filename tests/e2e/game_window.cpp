// Polling the window: captures about every 50 ms, each undone from its scale and checked against
// the letterbox before it is judged.
#include "tests/e2e/game_window.h"

#include "tests/judge/unscale.h"

namespace e2e {

using judge::Unscale;
using judge::Unscaled;

namespace {

// The pause between two captures, and so the least time a frame must hold to count as stable;
// capturing and unscaling come on top.
constexpr int kPollMs = 50;
// One Type call must fit in this: at 30 ms between keys, about 330 keys use it up.
constexpr int kXdotoolMs = 10000;

}  // namespace

GameWindow::GameWindow(XSession& x, const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       const std::string& logPath)
    : x_(x), game_(argv, environment, logPath) {}

// window_ stays 0 until this succeeds, and capturing, State and typing work on it, so call this
// first. The process is polled on every round, so a game that dies at its start is reported at
// once, not after the limit.
bool GameWindow::Appear(int timeoutMs, std::string& why) {
  const Clock::time_point start = Clock::now();
  while (MillisSince(start) < timeoutMs) {
    if (const auto code = game_.Poll()) {
      why = "the game ended with exit code " + std::to_string(*code) + " before its window showed";
      return false;
    }
    if (const auto found = x_.FindWindow(game_.Pid(), "KORVANEL")) {
      const auto state = x_.State(*found);
      // A window can exist before it is mapped, and only a viewable one can be captured.
      if (state && state->viewable) {
        window_ = *found;
        return true;
      }
    }
    SleepMillis(20);
  }
  why = "no window titled KORVANEL within " + std::to_string(timeoutMs) + " ms";
  return false;
}

// With `stable`, two accepted captures in a row are needed, so the first one can never succeed. On
// failure the result keeps the last window read and the latest reason, for the caller's report.
FrameWait GameWindow::WaitFor(const std::function<bool(const Image&)>& accept, const WaitOptions& options) {
  FrameWait result;
  const Clock::time_point start = Clock::now();
  std::optional<Image> previous;  // the last capture's frame, when it was accepted
  std::optional<Image> lastWindow;
  bool lastAccepted = false;
  for (;;) {
    if (const auto code = game_.Poll()) {
      result.why = "the game ended with exit code " + std::to_string(*code);
      return result;
    }
    std::optional<Image> window = x_.Capture(window_);
    if (!window) {
      result.why = "the window cannot be read (not viewable)";
      // A gap breaks the row: the captures on either side of it are not neighbours, so the next
      // one is judged afresh.
      previous.reset();
      lastWindow.reset();
    } else if (lastWindow && *window == *lastWindow) {
      // The same pixels as last time: the same judgement, and now it has held still.
      if (lastAccepted) {
        result.ok = true;
        result.window = std::move(window);
        result.frame = std::move(previous);
        return result;
      }
    } else {
      Unscaled unscaled = Unscale(*window);
      lastWindow = window;
      lastAccepted = false;
      result.window = std::move(window);
      if (!unscaled.ok) {
        result.why = unscaled.error;
        result.frame.reset();
        previous.reset();
      } else {
        const bool accepted = accept(unscaled.frame);
        result.why = accepted ? "the frame did not hold still" : "the frame differs";
        result.frame = unscaled.frame;
        // The window's pixels may differ while the frame inside is the same, as after a resize;
        // that counts as holding still too.
        if (accepted && (!options.stable || (previous && *previous == unscaled.frame))) {
          result.ok = true;
          return result;
        }
        lastAccepted = accepted;
        if (accepted) {
          previous = std::move(unscaled.frame);
        } else {
          previous.reset();
        }
      }
    }
    // Checked after the capture, so even a limit of 0 gets one look.
    if (MillisSince(start) >= options.timeoutMs) return result;
    SleepMillis(kPollMs);
  }
}

FrameWait GameWindow::WaitForFrame(const Image& expected, const WaitOptions& options,
                                   const std::optional<Pixel>& allowed) {
  return WaitFor([&](const Image& frame) { return Compare(frame, expected, std::nullopt, allowed).count == 0; },
                 options);
}

bool GameWindow::WaitForState(const std::function<bool(const WindowState&)>& accept, int timeoutMs) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    const auto state = State();
    if (state && accept(*state)) return true;
    if (MillisSince(start) >= timeoutMs) return false;
    SleepMillis(20);
  }
}

bool GameWindow::Type(const std::vector<std::string>& keyNames) {
  // The key command names no window, so xdotool types into whichever has the focus.
  x_.Focus(window_);
  std::vector<std::string> args{"key", "--delay", "30"};
  args.insert(args.end(), keyNames.begin(), keyNames.end());
  return Xdotool(args);
}

bool GameWindow::Xdotool(std::vector<std::string> args) {
  for (std::string& arg : args) {
    // Only an argument that is exactly %w is replaced: in "windowsize %w 800 600" the second word
    // becomes the id.
    if (arg == "%w") arg = std::to_string(window_);
  }
  args.insert(args.begin(), "xdotool");
  const auto code = RunTool(args, kXdotoolMs);
  return code && *code == 0;
}

}  // namespace e2e
