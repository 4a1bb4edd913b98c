// MillisText: whole milliseconds, a point, and the three digits of the microseconds.
#include "platform/time_text.h"

#include <cstdio>

namespace platform {

std::string MillisText(std::uint64_t micros) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(micros / 1000),
                static_cast<unsigned long long>(micros % 1000));
  return text;
}

}  // namespace platform
