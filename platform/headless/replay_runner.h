// korvanel-headless --replay FILE: a recording played back on the virtual clock, every frame hash
// checked, the frames and the tones written where asked, the outputs checked as a script run's.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace platform::headless {

// Whether the command line asks for a replay rather than a key script.
bool WantsReplay(const std::vector<std::string>& args);

// `args` are the arguments after the program name. Returns the program's own exit code when the
// replay ended as recorded, or recording::kRecordingRanOut, kReplayLimit (the --time-limit on the
// virtual clock, or the calls it allows), kReplayParted, kBadRecording, kNoRecording (a file that
// cannot be opened, a folder, a FIFO), or one of the runner's errors (kInternalError for any fault
// inside the parse or the replay: never an abort).
int ReplayMain(const std::vector<std::string>& args, const std::function<void()>& program, std::ostream& err);

}  // namespace platform::headless
