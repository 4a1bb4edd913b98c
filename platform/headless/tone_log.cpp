// The tone log as text: one tone a line, "START END DIVISOR HZ", times in milliseconds with three
// decimals, so that two runs can be compared with diff.
#include <cstdio>

#include "platform/headless/headless.h"

namespace platform::headless {

namespace {

std::string Millis(std::uint64_t micros) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(micros / 1000),
                static_cast<unsigned long long>(micros % 1000));
  return text;
}

}  // namespace

std::string ToneLogText(const std::vector<Tone>& tones) {
  std::string text;
  for (const Tone& tone : tones) {
    text += Millis(tone.startMicros) + ' ' + Millis(tone.endMicros) + ' ' + std::to_string(tone.divisor) + ' ' +
            std::to_string(tone.hz) + '\n';
  }
  return text;
}

}  // namespace platform::headless
