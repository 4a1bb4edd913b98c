// The SDL backend's waits, events and exit.
//
// Every wait handles the window's events, so the window never freezes and closing it ends the
// program whatever it is doing. The frame is presented from the waits alone: drawing only marks
// the framebuffer dirty, and a wait presents it once a display frame has passed since the last
// present (more where presenting is slow), at once when it answers a key the program has taken,
// and always before the program blocks for a key.
#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/framebuffer.h"
#include "platform/sdl/host.h"
#include "platform/sdl/lost_display.h"

namespace platform::sdl {

namespace {

// Delay waits for events until this long before its deadline, then sleeps the rest in one go: an
// event wait's timeout is counted in whole milliseconds and would overshoot.
constexpr std::uint64_t kFinalSleepMicros = 1500;
// Where presenting is slow (software rendering), animation is shown every second or third display
// frame instead, so that presents take at most about a quarter of the time.
constexpr std::uint64_t kMaxPresentShare = 4;
constexpr std::uint64_t kMaxFramesBetweenPresents = 3;
// The least room a present inside a Delay is given before the deadline.
constexpr std::uint64_t kPresentRoomMicros = 3000;
// A frame held back this many display frames is shown even if it makes a Delay overshoot.
constexpr std::uint64_t kStarvedFrames = 4;
// How late a Delay may end and still be made up by the next one, the speaker's changes in between
// stamped with the time the program meant: so a slow present or a busy machine makes no tone
// longer and moves none of the tones after it. A device that plays takes changes this far back at
// their own samples (it plays them a buffer and 2 ms behind the clock); a driver that writes a
// file follows the program's timeline alone, so there only a real stall starts it afresh.
constexpr std::uint64_t kDeviceLateMicros = 10'000;
constexpr std::uint64_t kFileLateMicros = 1'000'000;
// A loop that reads the time of day handles events at most this often.
constexpr std::uint64_t kTimeOfDayPumpMicros = 2000;
// A loop that reads the same time of day again is waiting for the clock: let it wait off the CPU.
constexpr std::uint64_t kSameTimeOfDayPauseMicros = 250;

// SDL falls back to its window-less drivers when no display can be reached; the game would then
// run unseen. They count as a display only when asked for by name (SDL_VIDEODRIVER).
bool RealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked != nullptr && std::strstr(asked, driver) != nullptr;
}

}  // namespace

SdlBackend::SdlBackend(LaunchOptions options) : options_(options) {}

SdlBackend::~SdlBackend() {
  audio_.Close();
  window_.Close();
  if (videoOpen_) SDL_Quit();
}

bool SdlBackend::OpenWindow(bool retried) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  const bool real = RealDisplay();
  if (real && window_.Open(options_.scale)) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (!real || retried) return false;
  // A driver with no window surface of its own (Wayland's) fails at the surface: SDL's then, kept
  // over a renderer. SDL decides which once for each start of its video, hence the new start.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
  return OpenWindow(true);
}

bool SdlBackend::OpenDisplay() {
  if (videoOpen_) return true;
  // The window's own surface, not one SDL keeps over a renderer of its choice: see sdl_window.cpp.
  // Asking also spares SDL a trial GL context at start, which alone costs tens of milliseconds and
  // megabytes. SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!OpenWindow(false)) return false;
  EndAtOnceIfDisplayLost();
  WatchEndSignals();
  SDL_StartTextInput();
  videoOpen_ = true;
  if (options_.fullScreen) window_.ToggleFullScreen();
  // The first present sets up the window's surface and is many times slower than the others,
  // and so is the first pass over the window's events: paid here, neither is charged to the first
  // Delay, and the present is not counted in the cost of presenting.
  window_.Show(Screen());
  PumpEvents();
  // After the first frame, which does not wait for a sound server; a missing audio device leaves
  // the game silent, nothing more.
  if (!options_.mute) audio_.Open();
  // A second present, with a changed frame, gives the usual cost of one.
  Screen().dirty = true;
  const std::uint64_t start = clock_.Now();
  window_.Show(Screen());
  lastPresentMicros_ = clock_.Now();
  presentCostMicros_ = lastPresentMicros_ - start;
  return true;
}

TimeOfDay SdlBackend::ReadTimeOfDay() {
  const std::uint64_t now = clock_.Now();
  if (videoOpen_ && now - lastPumpMicros_ >= kTimeOfDayPumpMicros) {
    lastPumpMicros_ = now;
    PumpEvents();
    ShowFrame(false);
  }
  const TimeOfDay reading = LocalTimeOfDay();
  if (reading == lastTimeOfDay_) SleepPrecisely(kSameTimeOfDayPauseMicros);
  lastTimeOfDay_ = reading;
  return reading;
}

std::uint64_t SdlBackend::ProgramNow() const { return programTime_.Now(clock_.Now()); }

void SdlBackend::Sleep(int ms) {
  // Ends when the program's time has moved on by `ms`, which makes up for a Delay before it that
  // ended late.
  const std::uint64_t deadline = programTime_.Deadline(clock_.Now(), ms);
  const std::uint64_t carry = audio_.WritesFile() ? kFileLateMicros : kDeviceLateMicros;
  if (deadline <= clock_.Now()) {
    programTime_.Ended(deadline, clock_.Now(), carry);
    if (videoOpen_) PumpEvents();
    return;
  }
  SleepUntil(deadline);
  programTime_.Ended(deadline, clock_.Now(), carry);
}

void SdlBackend::SleepUntil(std::uint64_t deadline) {
  for (;;) {
    if (videoOpen_) PumpEvents();
    std::uint64_t now = clock_.Now();
    if (now >= deadline) return;
    const bool mayShow = PresentFits(now, deadline);
    if (videoOpen_ && mayShow) {
      ShowFrame(false);
      now = clock_.Now();
      if (now >= deadline) return;
    }
    const std::uint64_t remaining = deadline - now;
    if (!videoOpen_ || remaining <= kFinalSleepMicros) {
      SleepPrecisely(remaining);
      continue;
    }
    // Wake for an event, ~1.5 ms before the deadline, or when a waiting frame falls due.
    std::uint64_t until = deadline - kFinalSleepMicros;
    if (mayShow && FrameWaiting(now)) {
      until = std::min(until, std::max(now, lastPresentMicros_ + PresentPeriodMicros()));
    }
    const std::uint64_t wait = until - std::min(until, now);
    if (wait < 1000) {
      SleepPrecisely(std::max<std::uint64_t>(wait, 100));
      continue;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(wait / 1000)) == 1) Handle(event);
  }
}

void SdlBackend::Poll() {
  if (!videoOpen_) return;
  PumpEvents();
  ShowFrame(false);
}

void SdlBackend::WaitForKey() {
  programTime_.Forget();
  if (!videoOpen_) {
    SleepPrecisely(10000);  // no window, no keys: the caller waits on, off the CPU
    return;
  }
  PumpEvents();
  while (Arrivals().KeysWaiting() == 0 && !Arrivals().BreakPending()) {
    ShowFrame(true);
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 1) {
      Handle(event);
      PumpEvents();
    } else {
      SleepPrecisely(1000);
    }
  }
}

void SdlBackend::Exit(int code) {
  std::fflush(nullptr);
  // A file-writing audio driver gets its last sounds. A device that plays is left to the end of
  // the process: closing one waits for its stream to drain (0.4 to 2 s with PulseAudio), and the
  // program must end at once.
  audio_.Finish();
  window_.Close();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  EndHost();  // _Exit runs no atexit: what was gathered for a message box is shown now
  std::_Exit(code);
}

void SdlBackend::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      if (EndRequestCode() == 0) EndIfDisplayLost(window_.Sdl());
      Arrivals().End(EndRequestCode());
      break;  // never reached: the end request ends the program
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      audio_.Wake();
      if (HandOver(encoder_.Encode(event), Arrivals())) window_.ToggleFullScreen();
      break;
    }
    default:
      break;
  }
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      Arrivals().End(0);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      window_.NoteRepaint();
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      window_.UpdateFramePeriod();
      window_.NoteRepaint();
      break;
    default:
      break;
  }
}

void SdlBackend::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) Handle(event);
}

std::uint64_t SdlBackend::PresentPeriodMicros() const {
  const std::uint64_t frame = window_.FramePeriodMicros();
  const std::uint64_t frames = (presentCostMicros_ * kMaxPresentShare + frame - 1) / frame;
  return frame * std::clamp<std::uint64_t>(frames, 1, kMaxFramesBetweenPresents);
}

bool SdlBackend::FrameWaiting(std::uint64_t now) {
  if (!window_.IsOpen() || !window_.NeedsShowing(Screen())) return false;
  if (waitingSinceMicros_ == 0) waitingSinceMicros_ = now;
  return true;
}

std::uint64_t SdlBackend::KeysTaken() const { return Arrivals().KeysTaken(); }

bool SdlBackend::PresentFits(std::uint64_t now, std::uint64_t deadline) {
  if (!FrameWaiting(now)) return true;
  if (KeysTaken() != keysTakenShown_) return true;
  if (now - waitingSinceMicros_ >= kStarvedFrames * window_.FramePeriodMicros()) return true;
  // With room for a present half as slow again as they have lately been, and at least for the
  // wait on the X server that ends every present, which a busy server stretches to milliseconds.
  return deadline - now > std::max(presentCostMicros_ * 3 / 2, kPresentRoomMicros) + kFinalSleepMicros;
}

void SdlBackend::ShowFrame(bool force) {
  const std::uint64_t start = clock_.Now();
  if (!FrameWaiting(start)) return;
  const std::uint64_t keysTaken = KeysTaken();
  const bool answersKey = keysTaken != keysTakenShown_;
  if (!force && !answersKey && start - lastPresentMicros_ < PresentPeriodMicros()) return;
  window_.Show(Screen());
  PumpEvents();  // the first pass over the window's events is slow as well
  lastPresentMicros_ = clock_.Now();
  lastPresentCostMicros_ = lastPresentMicros_ - start;
  presentCostMicros_ = (3 * presentCostMicros_ + lastPresentCostMicros_) / 4;
  keysTakenShown_ = keysTaken;
  waitingSinceMicros_ = 0;
  ++presents_;
}

void SdlBackend::SleepPrecisely(std::uint64_t micros) {
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

}  // namespace platform::sdl
