// The game under test in its window: started with its environment, found on the display, its
// frame read back through the letterbox, keys typed into it with xdotool, and the window moved
// between its states as a person or a window manager would.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/judge/image.h"
#include "tests/e2e/process.h"
#include "tests/e2e/x_session.h"

namespace e2e {

// How long the game may take to show its window.
constexpr int kAppearMs = 15000;

struct WaitOptions {
  int timeoutMs = 20000;
  // The frame must be the same in two captures in a row: a frame that the game is still drawing,
  // or one that a Delay shows for a moment, does not count.
  bool stable = true;
};

struct FrameWait {
  bool ok = false;
  std::optional<Image> frame;   // the last frame read back (640 × 480)
  std::optional<Image> window;  // the last capture of the whole window, bars included
  std::string why;              // when not ok: what the last capture showed, or why there was none
};

class GameWindow {
 public:
  GameWindow(XSession& x, const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const std::string& logPath);

  // Waits for the game's window to be shown; false (with the reason) if it is not within the limit.
  bool Appear(int timeoutMs, std::string& why);
  Window Id() const { return window_; }
  Process& Game() { return game_; }
  XSession& X() { return x_; }

  // Polls the window until its frame satisfies `accept` (and is stable, if asked).
  FrameWait WaitFor(const std::function<bool(const Image&)>& accept, const WaitOptions& options = {});
  // Until the frame equals `expected` (with `allowed` as in Compare).
  FrameWait WaitForFrame(const Image& expected, const WaitOptions& options = {},
                         const std::optional<Pixel>& allowed = {});
  std::optional<WindowState> State() { return x_.State(window_); }
  bool WaitForState(const std::function<bool(const WindowState&)>& accept, int timeoutMs);

  // Types the keys (xdotool names) into the window.
  bool Type(const std::vector<std::string>& keyNames);
  // Runs xdotool with these arguments, the window's id standing for "%w".
  bool Xdotool(std::vector<std::string> args);

 private:
  XSession& x_;
  Process game_;
  Window window_ = 0;
};

}  // namespace e2e
