// The SDL backend: the platform services on a real window, keyboard, audio device and clock.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/backend.h"
#include "platform/program_time.h"
#include "platform/sdl/key_encoding.h"
#include "platform/sdl/launch_options.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(LaunchOptions options = {});
  ~SdlBackend() override;

  bool OpenDisplay() override;
  std::uint64_t NowMicros() override { return clock_.Now(); }
  TimeOfDay ReadTimeOfDay() override;
  void Sleep(int ms) override;
  void Poll() override;
  void WaitForKey() override;
  void SetSpeaker(std::uint32_t divisor) override { audio_.Set(divisor, ProgramNow()); }
  [[noreturn]] void Exit(int code) override;

  // For the benchmarks: how often and when the frame was last presented, and the audio buffers.
  std::uint64_t PresentCount() const { return presents_; }
  std::uint64_t LastPresentMicros() const { return lastPresentMicros_; }
  std::uint64_t FramePeriodMicros() const { return window_.FramePeriodMicros(); }
  std::uint64_t LastPresentCostMicros() const { return lastPresentCostMicros_; }
  bool AudioOpen() const { return audio_.IsOpen(); }
  const char* AudioDriver() const { return audio_.Driver(); }
  bool AudioPlaying() { return audio_.Playing(); }
  void SetAudioObserver(std::function<void(const AudioBlock&)> observer) {
    audio_.SetObserver(std::move(observer));
  }

 private:
  // Starts SDL's video and opens the window on it; false, with SDL's video stopped again, if either fails.
  bool OpenWindow(bool retried);
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void PumpEvents();
  // Presents the frame if it needs showing and, unless `force`, it is due: a display frame has
  // passed since the last present, or the program has taken a key since then (the frame that
  // answers a key is not held back).
  void ShowFrame(bool force);
  // In a Delay ending at `deadline`: whether a present now would still end in time. A frame that
  // answers a key, or one held back for several display frames, is shown anyway.
  bool PresentFits(std::uint64_t now, std::uint64_t deadline);
  // The least time between two presents of an animation: one display frame, or more where a
  // present takes a large part of one.
  std::uint64_t PresentPeriodMicros() const;
  // Keys the program has taken from the buffer so far.
  std::uint64_t KeysTaken() const;
  // Whether the frame needs showing; notes since when it has been waiting.
  bool FrameWaiting(std::uint64_t now);
  void SleepPrecisely(std::uint64_t micros);
  // Handles events and shows frames until the clock reaches `deadline`.
  void SleepUntil(std::uint64_t deadline);
  std::uint64_t ProgramNow() const;

  LaunchOptions options_;
  MicrosClock clock_;
  Window window_;
  AudioOut audio_{clock_};
  KeyEncoder encoder_;
  bool videoOpen_ = false;
  std::uint64_t presents_ = 0;
  std::uint64_t lastPresentMicros_ = 0;
  std::uint64_t lastPresentCostMicros_ = 0;
  std::uint64_t presentCostMicros_ = 0;  // smoothed over the last presents
  std::uint64_t waitingSinceMicros_ = 0;  // 0: no frame waiting to be shown
  std::uint64_t keysTakenShown_ = 0;     // keys the program had taken at the last present
  std::uint64_t lastPumpMicros_ = 0;
  TimeOfDay lastTimeOfDay_{-1, -1, -1, -1};
  ProgramTime programTime_;
};

}  // namespace platform::sdl
