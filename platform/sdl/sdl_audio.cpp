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
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform::sdl {

namespace {

// The most of the program's timeline appended to the disk driver's file at the end: a minute, what
// the driver falls behind in about an hour.
constexpr std::uint64_t kMaxFileTailSamples = 60ull * AudioOut::kSampleRate;

std::int16_t ToSample(float value) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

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
  fileName_.clear();
  if (driver != nullptr && std::strcmp(driver, "disk") == 0) {
    // Where SDL's disk driver writes, unless told otherwise.
    const char* file = SDL_getenv("SDL_DISKAUDIOFILE");
    fileName_ = file != nullptr && *file != '\0' ? file : "sdlaudio.raw";
  }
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

void AudioOut::Set(std::uint32_t divisor) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  speaker_.Post(clock_.Now(), divisor);
  SDL_UnlockAudioDevice(device_);
}

void AudioOut::Finish() {
  if (device_ == 0 || !writesFile_) return;
  SDL_LockAudioDevice(device_);
  speaker_.Post(clock_.Now(), 0);
  SDL_UnlockAudioDevice(device_);
  // The disk driver sleeps a buffer's length after writing each, so it falls behind the clock by
  // its sleeps' overshoot: a second or more by the end of a long game. Instead of waiting for it,
  // the device stops where it is (SDL closes the file after the last buffer it rendered), and the
  // rest of the program's timeline, to the silence just posted and its fade, is appended here.
  const std::string name = fileName_;
  Close();
  if (name.empty()) return;
  std::FILE* file = std::fopen(name.c_str(), "ab");
  if (file == nullptr) return;
  std::array<float, kBufferFrames> buffer{};
  std::array<std::int16_t, kBufferFrames> samples{};
  for (std::uint64_t rendered = 0; !speaker_.Idle() && rendered < kMaxFileTailSamples; rendered += kBufferFrames) {
    speaker_.Render(clock_.Now(), buffer.data(), buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) samples[i] = ToSample(buffer[i]);
    std::fwrite(samples.data(), sizeof samples[0], samples.size(), file);
  }
  std::fclose(file);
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
      out[done + i] = ToSample(buffer[i]);
    }
    done += n;
  }
  if (observer_) observer_(AudioBlock{now, first, out, count});
}

}  // namespace platform::sdl
