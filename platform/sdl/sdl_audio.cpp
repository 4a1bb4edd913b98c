// The audio device and its callback.
//
// A change is stamped with the program's clock while the device's lock is held. Any callback that
// has read the clock has then finished, so the change is later than that reading; with the
// renderer's latency longer than one buffer it lands at or after the next callback's first sample,
// never in a buffer already handed over.
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform::sdl {

bool AudioOut::Open() {
  if (device_ != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferFrames;
  wanted.callback = &AudioOut::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts for the device, and SDL's disk driver writes exactly this.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  writesFile_ = driver != nullptr && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
  SpeakerConfig config;
  config.sampleRate = kSampleRate;
  config.bufferSamples = obtained.samples;
  config.latencySamples = obtained.samples + kLatencyRoomFrames;  // 10 ms with 384-frame buffers
  // The disk driver sleeps whole milliseconds between buffers and falls behind by its sleeps'
  // overshoot; followed, that would shorten every tone in the file by as much.
  config.followDeviceClock = !writesFile_;
  speaker_ = Speaker(config);
  speaker_.Start(clock_.Now());
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOut::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Set(std::uint32_t divisor, std::uint64_t atMicros) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  speaker_.Post(atMicros, divisor);
  SDL_UnlockAudioDevice(device_);
}

void AudioOut::Drain(std::uint64_t maxMicros) {
  if (device_ == 0 || !writesFile_) return;
  const std::uint64_t end = clock_.Now() + maxMicros;
  for (;;) {
    SDL_LockAudioDevice(device_);
    const bool settled = speaker_.Settled();
    SDL_UnlockAudioDevice(device_);
    if (settled || clock_.Now() >= end) break;
    SDL_Delay(2);
  }
  SDL_Delay(2 * kBufferFrames * 1000 / kSampleRate);  // the last fade, and the buffer holding it
}

void AudioOut::SetObserver(std::function<void(const AudioBlock&)> observer) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  observer_ = std::move(observer);
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void AudioOut::Callback(void* self, Uint8* stream, int length) {
  static_cast<AudioOut*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                     static_cast<std::size_t>(length) / sizeof(std::int16_t));
}

void AudioOut::Fill(std::int16_t* out, std::size_t count) {
  const std::uint64_t now = clock_.Now();
  const std::uint64_t first = speaker_.Position();
  std::array<float, 1024> buffer{};
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(buffer.size(), count - done);
    // A device that asks for more than the buffer holds gets it in pieces, each with the time its
    // first sample stands for, so the clock reading stays the same.
    const std::uint64_t at = now + done * 1'000'000 / kSampleRate;
    speaker_.Render(at, buffer.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const float scaled = std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f;
      out[done + i] = static_cast<std::int16_t>(std::lrint(scaled));
    }
    done += n;
  }
  if (observer_) observer_(AudioBlock{now, first, out, count});
}

}  // namespace platform::sdl
