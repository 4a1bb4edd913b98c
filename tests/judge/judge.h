// The judge of every front end's lane: what a front end captured (a frame at a wait for a key,
// the samples its speaker played, its exit code) against what the headless runner gives for the
// same keys. The lanes only drive their front end and hand these over, in memory (the X11 driver
// links this library) or as files (korvanel-judge); the verdicts and their bounds are the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/judge/image.h"
#include "tests/judge/sound_verdicts.h"

namespace judge {

struct FrameVerdict {
  bool ok = false;
  std::string detail;            // the scale undone when ok; what differs, or why it cannot be compared
  std::optional<Image> frame;    // the captured frame, 640 x 480, when its scale could be undone
  std::optional<Image> picture;  // when not ok: captured | headless | difference, side by side
};

// `capture` is the game's frame at any whole scale, centred with black bars around it (a window's
// contents) or without bars (a canvas); `expected` the headless runner's 640 x 480 frame. With
// `stars`, a pixel where either shows the stars' colour may differ.
FrameVerdict JudgeFrame(const Image& capture, const Image& expected, bool stars = false);

// How a front end handed its samples over: signed 16-bit (SDL's disk driver) or 32-bit float
// (the page's audio graph), little-endian, mono.
enum class SampleFormat { S16, F32 };

// Reads samples of either format as 16-bit ones. A float's sign and whether it is zero are kept
// exactly (a tiny non-zero float becomes ±1, never 0), so that silence stays exact. Throws
// std::runtime_error for a file that cannot be read, is not whole samples, or is larger than
// kMaxSampleBytes.
std::vector<std::int16_t> ReadSampleFile(const std::string& path, SampleFormat format);
constexpr std::uintmax_t kMaxSampleBytes = 256u << 20;  // over 20 minutes at 48 kHz as floats

struct SoundOptions {
  // The front end's output starts with the first key and may start late (tolerance::
  // kLateStartSteps): a verdict of its own says how late.
  bool lateStart = false;
  // The speaker followed the output device's clock (tolerance::kDeviceClockPitchShare).
  bool deviceClock = false;
};

// The sound heard against the headless run's tone log ("START END DIVISOR HZ" a line): the
// order of the game's sounds, each tone's pitch and length, the clicks, the exact silence.
// Throws std::invalid_argument for a tone log that does not parse.
std::vector<Verdict> JudgeSamples(const std::vector<std::int16_t>& samples, int sampleRate,
                                  const std::string& toneLog, const SoundOptions& options = {});

// The exit code a front end reported against the one the script asks for.
Verdict JudgeExit(int code, int expected);

}  // namespace judge
