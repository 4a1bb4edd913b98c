// Where the build has no PulseAudio client library (Windows): there is never a PulseAudio server to
// speak to, and SDL's own drivers play the speaker.
#include "platform/sdl/pulse_stream.h"

namespace platform::sdl {

std::unique_ptr<PulseStream> PulseStream::Open(int, int, FillFunction, void*) { return nullptr; }

}  // namespace platform::sdl
