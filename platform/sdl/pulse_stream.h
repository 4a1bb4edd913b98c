// A PulseAudio playback stream of the program's own, used instead of SDL's PulseAudio driver for
// the one thing that driver cannot do: pause the stream (cork it) while the speaker is silent, so
// that the sound server does no work for it. pulse_stream.cpp speaks to the server;
// pulse_stream_none.cpp stands in where there is no PulseAudio client library (Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::sdl {

class PulseStream {
 public:
  // Called on the stream's own thread whenever the server wants samples: fill all `count`.
  using FillFunction = void (*)(void* context, std::int16_t* out, std::size_t count);

  // Connects to the user's PulseAudio (or pipewire-pulse) server and makes a 16-bit mono stream
  // whose buffer holds `bufferFrames`, paused. Null when there is no server to speak to: the caller
  // falls back to SDL's drivers. Never starts a server.
  static std::unique_ptr<PulseStream> Open(int sampleRate, int bufferFrames, FillFunction fill, void* context);

  virtual ~PulseStream() = default;
  // Paused, the server asks for nothing and mixes nothing for the stream; resumed, it plays what
  // was buffered and asks for more. A pause returns once the server has it, so no callback comes
  // after it; a resume returns once it is sent.
  virtual void SetPaused(bool paused) = 0;
};

}  // namespace platform::sdl
