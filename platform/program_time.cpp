// The program's own time: the clock less the lateness of the last Delay (see program_time.h).
#include "platform/program_time.h"

#include <algorithm>

namespace platform {

std::uint64_t ProgramTime::Now(std::uint64_t clockMicros) const {
  return clockMicros - std::min(clockMicros, lateMicros_);
}

std::uint64_t ProgramTime::Deadline(std::uint64_t clockMicros, int ms) const {
  return Now(clockMicros) + static_cast<std::uint64_t>(std::max(ms, 0)) * 1000;
}

void ProgramTime::Ended(std::uint64_t deadline, std::uint64_t clockMicros, std::uint64_t carryMicros) {
  const std::uint64_t late = clockMicros > deadline ? clockMicros - deadline : 0;
  lateMicros_ = late <= carryMicros ? late : 0;
}

}  // namespace platform
