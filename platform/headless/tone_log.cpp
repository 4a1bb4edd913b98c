// The tone log as text: one tone a line, "START END DIVISOR HZ", times in milliseconds with three
// decimals, so that two runs can be compared with diff.
#include "platform/headless/headless.h"
#include "platform/time_text.h"

namespace platform::headless {

std::string ToneLogText(const std::vector<Tone>& tones) {
  std::string text;
  for (const Tone& tone : tones) {
    text += MillisText(tone.startMicros) + ' ' + MillisText(tone.endMicros) + ' ' + std::to_string(tone.divisor) + ' ' +
            std::to_string(tone.hz) + '\n';
  }
  return text;
}

}  // namespace platform::headless
