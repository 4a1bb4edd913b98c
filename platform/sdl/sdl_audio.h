// The speaker on an SDL audio device: 48 kHz mono signed 16-bit samples from the speaker renderer,
// fed by changes time-stamped on the program's clock. Without a device the game stays silent.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/sdl/sdl_clock.h"
#include "platform/speaker.h"

namespace platform::sdl {

// One buffer as it was handed to the device, for measurements.
struct AudioBlock {
  std::uint64_t nowMicros = 0;     // when the device asked for it
  std::uint64_t firstSample = 0;   // index of its first sample since the device started
  const std::int16_t* samples = nullptr;
  std::size_t count = 0;
};

class AudioOut {
 public:
  static constexpr int kSampleRate = 48000;
  // 8 ms: a whole number of milliseconds, so SDL's disk and dummy drivers, which sleep whole
  // milliseconds between buffers, keep pace with the clock.
  static constexpr int kBufferFrames = 384;
  // Room beyond one buffer for the device's timing to vary: 2 ms.
  static constexpr int kLatencyRoomFrames = kSampleRate / 500;

  explicit AudioOut(const MicrosClock& clock) : clock_(clock) {}
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;
  ~AudioOut() { Close(); }

  // Opens the default device and starts it; false, and silent from then on, when there is none.
  bool Open();
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // SDL's disk (or dummy) driver, which has no clock of its own and may write a file.
  bool WritesFile() const { return device_ != 0 && writesFile_; }

  // The speaker changes at `atMicros` on the program's clock (divisor 0: silence).
  void Set(std::uint32_t divisor, std::uint64_t atMicros);

  // For a driver that writes a file: waits (at most `maxMicros`) until every change made so far is
  // in the samples, so that the file ends with the program's last sounds. No wait otherwise.
  void Drain(std::uint64_t maxMicros);

  // Called on the audio thread after each buffer is rendered; for the benchmarks.
  void SetObserver(std::function<void(const AudioBlock&)> observer);

 private:
  static void Callback(void* self, Uint8* stream, int length);
  void Fill(std::int16_t* out, std::size_t count);

  const MicrosClock& clock_;
  SDL_AudioDeviceID device_ = 0;
  bool writesFile_ = false;  // SDL's disk (or dummy) driver: no clock of its own
  Speaker speaker_{SpeakerConfig{}};
  std::function<void(const AudioBlock&)> observer_;
};

}  // namespace platform::sdl
