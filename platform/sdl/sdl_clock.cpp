// The performance-counter clock and the local time of day.
#include "platform/sdl/sdl_clock.h"

#include <SDL.h>

#include <chrono>
#include <ctime>

#include "platform/local_time.h"

namespace platform::sdl {

MicrosClock::MicrosClock() : start_(SDL_GetPerformanceCounter()), frequency_(SDL_GetPerformanceFrequency()) {
  if (frequency_ == 0) frequency_ = 1;
}

std::uint64_t MicrosClock::Now() const {
  const std::uint64_t ticks = SDL_GetPerformanceCounter() - start_;
  // Whole seconds and the remainder apart: ticks * 1e6 would overflow after hours at 1 GHz.
  return ticks / frequency_ * 1'000'000 + ticks % frequency_ * 1'000'000 / frequency_;
}

TimeOfDay LocalTimeOfDay() {
  using namespace std::chrono;
  const auto sinceEpoch = system_clock::now().time_since_epoch();
  const auto wholeSeconds = floor<seconds>(sinceEpoch);
  const std::time_t time = static_cast<std::time_t>(wholeSeconds.count());
  std::tm local{};
  LocalTime(time, local);
  const auto hundredths = duration_cast<milliseconds>(sinceEpoch - wholeSeconds).count() / 10;
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(hundredths)};
}

}  // namespace platform::sdl
