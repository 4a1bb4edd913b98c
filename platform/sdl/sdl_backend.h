// The SDL backend: the platform services on a real window, keyboard, audio device and clock.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/backend.h"
#include "platform/sdl/key_encoding.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

class SdlBackend final : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;

  bool OpenDisplay() override;
  std::uint64_t NowMicros() override { return clock_.Now(); }
  TimeOfDay ReadTimeOfDay() override;
  void Sleep(int ms) override;
  void Poll() override;
  void WaitForKey() override;
  void SetSpeaker(std::uint32_t divisor) override { audio_.Set(divisor); }
  [[noreturn]] void Exit(int code) override;

  // For the benchmarks: how often and when the frame was last presented, and the audio buffers.
  std::uint64_t PresentCount() const { return presents_; }
  std::uint64_t LastPresentMicros() const { return lastPresentMicros_; }
  std::uint64_t FramePeriodMicros() const { return window_.FramePeriodMicros(); }
  bool AudioOpen() const { return audio_.IsOpen(); }
  void SetAudioObserver(std::function<void(const AudioBlock&)> observer) {
    audio_.SetObserver(std::move(observer));
  }

 private:
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void PumpEvents();
  // Presents the frame if it needs showing and, unless `force`, a display frame has passed since
  // the last present.
  void ShowFrame(bool force);
  void SleepPrecisely(std::uint64_t micros);

  MicrosClock clock_;
  Window window_;
  AudioOut audio_{clock_};
  KeyEncoder encoder_;
  bool videoOpen_ = false;
  std::uint64_t presents_ = 0;
  std::uint64_t lastPresentMicros_ = 0;
  std::uint64_t presentCostMicros_ = 0;  // the last present's duration
  std::uint64_t lastPumpMicros_ = 0;
  TimeOfDay lastTimeOfDay_{-1, -1, -1, -1};
};

}  // namespace platform::sdl
