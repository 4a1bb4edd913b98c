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
  // Paused, the server asks for nothing and mixes nothing for the stream. Resumed, whatever was
  // still buffered is dropped, so the next samples asked for are heard first. Both return once the
  // request is sent; they wait only for the stream's thread to be between two of its callbacks.
  virtual void SetPaused(bool paused) = 0;
  // How far the stream writes ahead when it starts again, before it settles into asking for a
  // little at a time: the buffer's target length the server granted.
  virtual int ResumeFillFrames() const = 0;
};

}  // namespace platform::sdl
