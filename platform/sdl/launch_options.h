// How the window and the sound start, as the command line asks: the SDL backend's only settings.
#pragma once

#include <string>

namespace platform::sdl {

struct LaunchOptions {
  bool fullScreen = false;  // start in desktop full screen (Alt+Enter still toggles)
  int scale = 0;            // the window at scale × 640 × 480; 0: the largest that fits the desktop
  bool mute = false;        // open no audio device at all
  std::string recordPath;   // --record: write a recording of the game there
  std::string replayPath;   // --replay: play that recording back instead of taking keys
};

}  // namespace platform::sdl
