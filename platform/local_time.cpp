// POSIX and Windows name the thread-safe localtime differently and order its arguments apart.
#include "platform/local_time.h"

namespace platform {

bool LocalTime(std::time_t time, std::tm& local) {
#ifdef _WIN32
  return localtime_s(&local, &time) == 0;
#else
  return localtime_r(&time, &local) != nullptr;
#endif
}

}  // namespace platform
