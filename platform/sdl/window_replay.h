// korvanel --replay FILE: a recording played back in the window at the pace it was played, for a
// person to watch. The player's own keys are not given to the game; Esc ends the replay.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

// Returns the exit code: the recorded game's, 0 after Esc, or the replay's own codes
// (recording::kNoRecording for a file that cannot be opened, kBadRecording, kReplayParted,
// kRecordingRanOut, kReplayFault). Paced by the recording's own times, so it needs no time limit:
// each wait sleeps in slices until its key is due, and Esc ends it.
int ReplayInWindow(SdlBackend& window, const std::string& path, const std::function<void()>& program,
                   std::ostream& err);

}  // namespace platform::sdl
