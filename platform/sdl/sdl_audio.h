// The speaker on an audio device: 48 kHz mono signed 16-bit samples from the speaker renderer, fed
// by changes time-stamped on the program's clock; on a PulseAudio server through a stream of our
// own, otherwise on an SDL audio device. A device that plays stops while the speaker is silent and
// starts again for the next tone, off the game's thread. Without a device the game stays silent.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/pulse_stream.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/speaker.h"

namespace platform::sdl {

// One buffer as it was handed to the device, for measurements.
struct AudioBlock {
  std::uint64_t nowMicros = 0;     // when the device asked for it
  std::uint64_t firstSample = 0;   // index of its first sample since the speaker started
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
  // A device that plays stops after this much silence (see sdl_audio.cpp). Stopping and starting
  // cost a millisecond and never make a tone late, and a sound server lets its output sleep only
  // some seconds after the last stream stopped: the sooner the better.
  static constexpr std::uint64_t kQuietCloseSamples = kSampleRate;

  explicit AudioOut(const MicrosClock& clock) : clock_(clock) {}
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;
  ~AudioOut() { Close(); }

  // Opens the default device and starts it: the PulseAudio server's when SDL would choose its
  // PulseAudio driver and a server answers, else SDL's choice. False, and silent from then on, when
  // there is none.
  bool Open();
  void Close();
  bool IsOpen() const { return opened_; }
  // What plays the speaker: "pulseaudio stream" for our own, else SDL's driver; "-" when closed.
  const char* Driver() const;
  // SDL's disk (or dummy) driver, which has no clock of its own and may write a file.
  bool WritesFile() const { return opened_ && writesFile_; }
  // Whether the device is taking samples at this moment (one that plays stops while silent).
  bool Playing();

  // The speaker changes at `atMicros` on the program's clock (divisor 0: silence). Never waits for
  // the device.
  void Set(std::uint32_t divisor, std::uint64_t atMicros);
  // A tone may follow soon (a key was pressed): a stopped device starts again. Never waits.
  void Wake();

  // At the program's end: a driver that writes a file gets every sound made so far, cut now with
  // its fade, and is closed; within milliseconds. Nothing for any other device.
  void Finish();

  // Called on the audio thread after each buffer is rendered; for the benchmarks.
  void SetObserver(std::function<void(const AudioBlock&)> observer);

 private:
  static void Callback(void* self, Uint8* out, int length);
  static void PulseFill(void* self, std::int16_t* out, std::size_t count);
  void Fill(std::int16_t* out, std::size_t count);
  SDL_AudioDeviceID OpenDevice(SDL_AudioSpec& obtained);
  // The speaker made afresh for a device that asks for `bufferSamples` at a time and writes
  // `resumeFillSamples` ahead when it starts again.
  void Prepare(int bufferSamples, int resumeFillSamples);
  // The device stops taking samples, or takes them again; from the manager thread, without mutex_.
  void Hold();
  void Release();
  // The thread that stops a playing device while the speaker is silent; see sdl_audio.cpp.
  void Manage();
  // With mutex_ held: the speaker is about to sound; a stopped device starts.
  void Rouse();

  const MicrosClock& clock_;
  bool opened_ = false;      // a device was found at Open
  bool writesFile_ = false;  // SDL's disk (or dummy) driver: no clock of its own
  std::string fileName_;     // the disk driver's file

  std::mutex mutex_;  // the speaker, the observer and what follows
  std::condition_variable wake_;
  Speaker speaker_{SpeakerConfig{}};
  std::function<void(const AudioBlock&)> observer_;
  SDL_AudioDeviceID device_ = 0;           // an SDL device, or
  std::unique_ptr<PulseStream> pulse_;      // our own PulseAudio stream
  bool quiet_ = false;  // silent long enough: the device is to stop, or has
  bool held_ = false;   // the device is stopped
  bool stopping_ = false;
  std::uint64_t silentSamples_ = 0;
  std::thread manager_;
};

}  // namespace platform::sdl
