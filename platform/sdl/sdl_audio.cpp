// The audio device and its callback.
//
// A change is stamped with the program's clock while our lock is held, which the callback holds while
// it reads the clock and renders. Any callback that has read the clock has then finished, so the
// change is later than that reading; with the renderer's latency longer than one buffer it lands at
// or after the next callback's first sample, never in a buffer already handed over.
//
// Silence costs nothing: SDL's audio thread wakes for every buffer, paused or not, and a sound
// server mixes the stream of zeros it is sent (together 8 to 11 % of a core with PulseAudio). So
// after a second of silence a thread of ours stops the device. On a PulseAudio server (or
// pipewire-pulse) the stream is our own and is corked: the server then does nothing for it, and
// its output sleeps. SDL's PulseAudio driver cannot cork, and a stream that merely runs dry keeps
// the server mixing (0.7 to 2.3 % of a core). On SDL's other drivers the thread holds the device's
// lock, which SDL's audio thread takes before each buffer: it stops there and sends nothing. The
// next tone (or a key, which tones follow) starts the device again, and the next buffer asked for
// is rendered at once; the speaker's clock takes the gap at once. Closing the device
// instead is no good: SDL's close waits for PulseAudio for up to 1.7 s, a device opened meanwhile
// waits behind it, and a new stream may take 1.5 to 2 s to ask for its first buffer; the tone
// would wait as long.
//
// On Windows neither the lock nor SDL's pause rests the device: SDL 2.26's WASAPI driver keeps its
// audio client started either way (paused, SDL feeds it zeros), so the system's audio engine (and
// under Wine, mmdevapi's timer and the sound server behind it) keeps running for a silent stream,
// and Windows counts it as playing. There the device is closed while quiet and opened again for
// the next tone: WASAPI closes at once, opening takes some milliseconds, and the tone, placed on
// the speaker's timeline as after any stop, plays whole from the first buffer of the new device.
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace platform::sdl {

namespace {

// The most of the program's timeline appended to the disk driver's file at the end: a minute, what
// the driver falls behind in about an hour.
constexpr std::uint64_t kMaxFileTailSamples = 60ull * AudioOut::kSampleRate;

#ifdef _WIN32
constexpr bool kCloseWhileQuiet = true;
#else
constexpr bool kCloseWhileQuiet = false;
#endif

std::int16_t ToSample(float value) {
  return static_cast<std::int16_t>(std::lrint(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

// SDL would play through its PulseAudio driver if it found a server: nothing asked, or that driver
// asked first.
bool PulseAudioAsked() {
  const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if (asked == nullptr || *asked == '\0') return true;
  constexpr std::size_t kLength = sizeof "pulseaudio" - 1;
  return SDL_strncasecmp(asked, "pulseaudio", kLength) == 0 && (asked[kLength] == '\0' || asked[kLength] == ',');
}

}  // namespace

SDL_AudioDeviceID AudioOut::OpenDevice(SDL_AudioSpec& obtained) {
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kBufferFrames;
  wanted.callback = &AudioOut::Callback;
  wanted.userdata = this;
  // No changes allowed: SDL converts for the device, and SDL's disk driver writes exactly this.
  return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

void AudioOut::Prepare(int bufferSamples, int resumeFillSamples) {
  SpeakerConfig config;
  config.sampleRate = kSampleRate;
  config.bufferSamples = bufferSamples;
  config.latencySamples = bufferSamples + kLatencyRoomFrames;  // 10 ms with 384-frame buffers
  config.resumeFillSamples = resumeFillSamples;
  // The disk driver sleeps whole milliseconds between buffers and falls behind by its sleeps'
  // overshoot; followed, that would shorten every tone in the file by as much.
  config.followDeviceClock = !writesFile_;
  const std::lock_guard lock(mutex_);
  speaker_ = Speaker(config);
  speaker_.Start(clock_.Now());
  silentSamples_ = 0;
  quiet_ = false;
  held_ = false;
  stopping_ = false;
}

bool AudioOut::Open() {
  if (opened_) return true;
  writesFile_ = false;
  fileName_.clear();
  if (PulseAudioAsked()) pulse_ = PulseStream::Open(kSampleRate, kBufferFrames, &AudioOut::PulseFill, this);
  if (pulse_ != nullptr) {
    // Paused, the stream keeps what it holds, so it starts again as full as it stopped.
    Prepare(kBufferFrames, 0);
    pulse_->SetPaused(false);
  } else {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = OpenDevice(obtained);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    writesFile_ = driver != nullptr && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
    if (driver != nullptr && std::strcmp(driver, "disk") == 0) {
      // Where SDL's disk driver writes, unless told otherwise.
      const char* file = SDL_getenv("SDL_DISKAUDIOFILE");
      fileName_ = file != nullptr && *file != '\0' ? file : "sdlaudio.raw";
    }
    // SDL's audio thread renders a buffer, and another as soon as the first is handed over.
    Prepare(obtained.samples, obtained.samples);
    device_ = device;
    SDL_PauseAudioDevice(device, 0);
  }
  opened_ = true;
  // A file's timeline must not break: only a device that plays stops while silent.
  if (!writesFile_) manager_ = std::thread(&AudioOut::Manage, this);
  return true;
}

void AudioOut::Close() {
  if (!opened_) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (manager_.joinable()) manager_.join();
  opened_ = false;
  if (pulse_ != nullptr) {
    pulse_.reset();
    return;
  }
  // Without our lock: closing waits for the callback, which takes it.
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // none while it rests closed
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* AudioOut::Driver() const {
  if (!opened_) return "-";
  if (pulse_ != nullptr) return "pulseaudio stream";
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver != nullptr ? driver : "-";
}

bool AudioOut::Playing() {
  const std::lock_guard lock(mutex_);
  return opened_ && !held_;
}

void AudioOut::Set(std::uint32_t divisor, std::uint64_t atMicros) {
  if (!opened_) return;
  const std::lock_guard lock(mutex_);
  speaker_.Post(atMicros, divisor);
  if (divisor != 0) Rouse();
}

void AudioOut::Wake() {
  if (!opened_) return;
  const std::lock_guard lock(mutex_);
  Rouse();
}

void AudioOut::Rouse() {
  silentSamples_ = 0;
  if (!quiet_) return;
  quiet_ = false;
  wake_.notify_one();
}

void AudioOut::Hold() {
  if (pulse_ != nullptr) {
    pulse_->SetPaused(true);
  } else if (kCloseWhileQuiet) {
    // Without our lock: closing waits for the callback, which takes it.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
  } else {
    // SDL's audio thread takes the device's lock for every buffer: held, it stops there. The lock
    // is SDL's, so this thread takes it and gives it back.
    SDL_LockAudioDevice(device_);
  }
}

void AudioOut::Release() {
  if (pulse_ != nullptr) {
    pulse_->SetPaused(false);
  } else if (kCloseWhileQuiet) {
    // The same device again, with the speaker as it was: its timeline takes the gap (Resumed).
    SDL_AudioSpec obtained{};
    device_ = OpenDevice(obtained);
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
  } else {
    SDL_UnlockAudioDevice(device_);
  }
}

void AudioOut::Manage() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || quiet_; });
    if (stopping_) return;
    // Without our lock: the device's callback takes it, and stopping the device may wait for one.
    lock.unlock();
    Hold();
    lock.lock();
    held_ = true;
    wake_.wait(lock, [this] { return stopping_ || !quiet_; });
    held_ = false;
    // The device is still stopped, so its next callback is the first after the gap the stop left
    // in its timeline: no jitter, taken at once, and no tone is stretched or shortened by it.
    speaker_.Resumed();
    const bool ending = stopping_;
    lock.unlock();
    if (!ending || !kCloseWhileQuiet) Release();  // a closed device is not opened only to be closed
    lock.lock();
    if (stopping_) return;
  }
}

void AudioOut::Finish() {
  if (!opened_ || !writesFile_) return;
  {
    const std::lock_guard lock(mutex_);
    speaker_.Post(clock_.Now(), 0);
  }
  // The disk driver sleeps a buffer's length after writing each, so it falls behind the clock by
  // its sleeps' overshoot: a second or more by the end of a long game. Instead of waiting for it,
  // the device stops where it is (SDL closes the file after the last buffer it rendered), and the
  // rest of the program's timeline, to the silence just posted and its fade, is appended here.
  const std::string name = fileName_;
  Close();
  if (name.empty()) return;
  // Through SDL, which opened the file: the program itself opens no file.
  SDL_RWops* file = SDL_RWFromFile(name.c_str(), "ab");
  if (file == nullptr) return;
  std::array<float, kBufferFrames> buffer{};
  std::array<std::int16_t, kBufferFrames> samples{};
  for (std::uint64_t rendered = 0; !speaker_.Idle() && rendered < kMaxFileTailSamples; rendered += kBufferFrames) {
    speaker_.Render(clock_.Now(), buffer.data(), buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) samples[i] = ToSample(buffer[i]);
    SDL_RWwrite(file, samples.data(), sizeof samples[0], samples.size());
  }
  SDL_RWclose(file);
}

void AudioOut::SetObserver(std::function<void(const AudioBlock&)> observer) {
  const std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void AudioOut::PulseFill(void* self, std::int16_t* out, std::size_t count) {
  static_cast<AudioOut*>(self)->Fill(out, count);
}

void AudioOut::Callback(void* self, Uint8* out, int length) {
  static_cast<AudioOut*>(self)->Fill(reinterpret_cast<std::int16_t*>(out),
                                     static_cast<std::size_t>(length) / sizeof(std::int16_t));
}

void AudioOut::Fill(std::int16_t* out, std::size_t count) {
  const std::lock_guard lock(mutex_);
  const std::uint64_t now = clock_.Now();
  const std::uint64_t first = speaker_.Position();
  std::array<float, 1024> buffer{};
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(buffer.size(), count - done);
    // A device that asks for more than the buffer holds gets it in pieces, each with the time its
    // first sample stands for, so the clock reading stays the same.
    const std::uint64_t at = now + done * 1'000'000 / kSampleRate;
    speaker_.Render(at, buffer.data(), n);
    for (std::size_t i = 0; i < n; ++i) out[done + i] = ToSample(buffer[i]);
    done += n;
  }
  silentSamples_ = speaker_.Idle() ? silentSamples_ + count : 0;
  if (!writesFile_ && silentSamples_ >= kQuietCloseSamples && !quiet_) {
    quiet_ = true;
    wake_.notify_one();
  }
  if (observer_) observer_(AudioBlock{now, first, out, count});
}

}  // namespace platform::sdl
