// The local broken-down time of a moment, thread-safe, on every system the game builds for.
#pragma once

#include <ctime>

namespace platform {

// False when the system cannot give it (`local` is then left as it was).
bool LocalTime(std::time_t time, std::tm& local);

}  // namespace platform
