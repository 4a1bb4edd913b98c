// The program's own time for the backends' Delay: the clock less how late the last Delay ended,
// so that the next Delay makes up for it and the speaker's changes, stamped with this time, keep
// the lengths the program meant even when a timer fires late or the machine is busy.
#pragma once

#include <cstdint>

namespace platform {

class ProgramTime {
 public:
  // The program's time now, by the clock's reading `clockMicros`.
  std::uint64_t Now(std::uint64_t clockMicros) const;
  // The clock's reading at which a Delay of `ms` started at `clockMicros` ends.
  std::uint64_t Deadline(std::uint64_t clockMicros, int ms) const;
  // The Delay with that deadline ended at `clockMicros`. Lateness up to `carryMicros` (what the
  // audio path can still place at its own samples) is made up later; beyond it, the program's time
  // starts afresh from the clock, as after a stall.
  void Ended(std::uint64_t deadline, std::uint64_t clockMicros, std::uint64_t carryMicros);
  // A wait for a key: the time spent in it is the program's own, nothing is owed.
  void Forget() { lateMicros_ = 0; }
  std::uint64_t LateMicros() const { return lateMicros_; }

 private:
  std::uint64_t lateMicros_ = 0;
};

}  // namespace platform
