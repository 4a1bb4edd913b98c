// A key as the PC's keyboard buffer holds it: the character and the scan code. The one type the
// backends, the key policy, scripts and recordings share; the buffer itself is the services' own.
#pragma once

#include <cstdint>

namespace platform {

struct Key {
  std::uint8_t character = 0;  // 0 for function, cursor and editing keys
  std::uint8_t scanCode = 0;   // the PC scan code, used when character is 0
};

}  // namespace platform
