// The SDL backend's clocks: the program's microsecond clock from the performance counter, and the
// local time of day.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace platform::sdl {

// Microseconds since construction, computed from the counter's start value every time (never
// summed from steps, so it cannot drift or lose time). Safe to read from any thread.
class MicrosClock {
 public:
  MicrosClock();
  std::uint64_t Now() const;

 private:
  std::uint64_t start_;
  std::uint64_t frequency_;
};

// The local time of day to the hundredth of a second.
TimeOfDay LocalTimeOfDay();

}  // namespace platform::sdl
