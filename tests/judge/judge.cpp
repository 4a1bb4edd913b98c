// The judge's verdicts on frames and samples, from the analysis beside it.
#include "tests/judge/judge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/judge/tolerances.h"
#include "tests/judge/sound_events.h"
#include "tests/judge/tone_analysis.h"
#include "tests/judge/unscale.h"

namespace judge {

namespace {

std::string Rgb(const Pixel& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// Two decimals always, so 37.5 is written as "37.50". std::to_string would give six.
std::string Fixed(double value) {
  std::ostringstream text;
  text.precision(2);
  text << std::fixed << value;
  return text.str();
}

// The pitch of a short step can only be told to about half a sample over its length, so the
// allowed share widens as the step shrinks. At 48 samples a millisecond, a 200 ms step has 9600
// samples and adds only 0.005 %, so pitchShare usually decides; a 1 ms step has 48 and is allowed
// about 1 %. A step of no length gets a share of 1. A logged step without a positive pitch matches
// nothing.
bool SamePitch(const PitchStep& heard, const PitchStep& logged, double pitchShare) {
  const double samples = (heard.endMs - heard.startMs) * 48.0;
  const double share = std::max(pitchShare, samples > 0 ? 0.5 / samples : 1.0);
  return logged.hz > 0 && std::abs(heard.hz - logged.hz) <= share * logged.hz;
}

// An output that started late began the first sound inside one of its first steps: the steps
// before, and the length of the one it began in, come from the log, so that the other checks
// judge the rest of it as the game played it.
Verdict TakeLateStart(std::vector<Sound>& heard, const std::vector<Sound>& logged, double pitchShare) {
  const std::string check = "the output's late start, at most " + std::to_string(tolerance::kLateStartSteps) +
                            " steps of the first sound unheard";
  if (heard.empty() || logged.empty() || heard.front().steps.empty()) return {check, false, "no sound heard"};
  Sound& first = heard.front();
  const std::vector<PitchStep>& wanted = logged.front().steps;
  // One more than the steps that may go unheard, because the step the output began in is itself
  // heard in part. The log may hold fewer steps, hence the min.
  const std::size_t limit = std::min<std::size_t>(tolerance::kLateStartSteps + 1, wanted.size());
  for (std::size_t k = 0; k < limit; ++k) {
    // The earliest step of matching pitch wins, so where two of the first steps share a pitch, the
    // smaller delay is assumed.
    if (!SamePitch(first.steps.front(), wanted[k], pitchShare)) continue;
    PitchStep& begun = first.steps.front();
    const double shortBy = (wanted[k].endMs - wanted[k].startMs) - (begun.endMs - begun.startMs);
    // The end was really heard and stays put; only the start moves back. The steps after it
    // therefore keep their times. Traced with 200 ms steps from 100 ms on and sound from 537.5 ms:
    // step 3 is heard from 537.5 to 700, shortBy is 37.5 and the start becomes 500.
    begun.startMs = begun.endMs - (wanted[k].endMs - wanted[k].startMs);
    double at = begun.startMs;
    // Counts down from k - 1 to 0 and puts each step in front, which leaves them in the log's
    // order; in the example 300 to 500 goes in first, then 100 to 300, and the sound starts at
    // 100. Inserting can move the vector's storage, so begun must not be used from here on;
    // shortBy and at are copies for that reason.
    for (std::size_t i = k; i-- > 0;) {
      const double length = wanted[i].endMs - wanted[i].startMs;
      first.steps.insert(first.steps.begin(), PitchStep{at - length, at, wanted[i].hz, wanted[i].divisor});
      at -= length;
    }
    first.startMs = at;
    return {check, true,
            "the first sound began in its step " + std::to_string(k + 1) + ", " + Fixed(shortBy) + " ms into it"};
  }
  std::ostringstream why;
  why.precision(2);
  why << std::fixed << "the first sound heard starts at " << first.steps.front().hz
      << " Hz, none of the first sound's first " << limit << " steps";
  // On failure heard is left as it was, so the later checks judge the sound exactly as captured.
  return {check, false, why.str()};
}

}  // namespace

FrameVerdict JudgeFrame(const Image& capture, const Image& expected, bool stars) {
  FrameVerdict verdict;
  // The reference is checked before the capture: with a headless frame of the wrong size no
  // comparison means anything, so the verdict fails with neither a frame nor a picture.
  if (expected.width != kFrameWidth || expected.height != kFrameHeight) {
    verdict.detail = "the headless frame is " + std::to_string(expected.width) + "x" + std::to_string(expected.height) +
                     ", not " + std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight);
    return verdict;
  }
  Unscaled unscaled = Unscale(capture);
  if (!unscaled.ok) {
    verdict.detail = "the scale cannot be undone: " + unscaled.error;
    // There is no unscaled frame to show here, so the picture is made from the raw capture, and
    // verdict.frame stays empty.
    verdict.picture = DifferencePicture(capture, expected);
    return verdict;
  }
  const std::optional<Pixel> allowed = stars ? std::optional<Pixel>(tolerance::kStar) : std::nullopt;
  const Difference difference = Compare(unscaled.frame, expected, std::nullopt, allowed);
  const std::string scale = "scale " + std::to_string(unscaled.scale);
  if (difference.count <= tolerance::kDifferingPixels) {
    verdict.ok = true;
    verdict.detail = scale;
  } else {
    // More pixels differ than are tolerated, so a first differing one exists and its coordinates
    // can be used.
    const Pixel& seen = unscaled.frame.At(difference.firstX, difference.firstY);
    const Pixel& wanted = expected.At(difference.firstX, difference.firstY);
    std::ostringstream why;
    why << difference.count << (difference.count == 1 ? " pixel differs" : " pixels differ") << ", the first at ("
        << difference.firstX << ", " << difference.firstY << "): captured " << Rgb(seen) << ", headless "
        << Rgb(wanted) << " (" << scale << " undone)";
    verdict.detail = why.str();
    verdict.picture = DifferencePicture(unscaled.frame, expected, std::nullopt, allowed);
  }
  // Moved only at the end, because seen refers into this frame and the picture is drawn from it.
  // The frame is handed back for a failed comparison as well as a passed one.
  verdict.frame = std::move(unscaled.frame);
  return verdict;
}

std::vector<std::int16_t> ReadSampleFile(const std::string& path, SampleFormat format) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw std::runtime_error("cannot read the samples " + path + ": " + error.message());
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxSampleBytes) {
    throw std::runtime_error("the samples " + path + " are " + std::to_string(size) + " bytes, more than " +
                             std::to_string(kMaxSampleBytes));
  }
  const std::size_t width = format == SampleFormat::S16 ? 2 : 4;
  if (size % width != 0) {
    throw std::runtime_error("the samples " + path + " are " + std::to_string(size) + " bytes, not whole " +
                             std::to_string(width) + "-byte samples");
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  // Also catches a file that could not be opened or has become shorter since its size was taken.
  // An empty file passes and gives no samples.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error("cannot read the samples " + path);
  }
  std::vector<std::int16_t> samples(bytes.size() / width);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const unsigned char* b = &bytes[i * width];
    if (format == SampleFormat::S16) {
      // Built from bytes so that the host's byte order does not matter: D8 FF becomes 0xFFD8,
      // which is -40.
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
      continue;
    }
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would
    // overflow when shifted by 24.
    const std::uint32_t bits = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    float value = 0;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    // NaN has to be caught before the rounding and the cast, which have no usable result for it.
    // It becomes full scale, so that it can never pass for silence. Negative zero compares equal
    // to zero and becomes 0.
    if (std::isnan(value) || value == 0.0f) {
      samples[i] = std::isnan(value) ? std::int16_t{32767} : std::int16_t{0};
      continue;
    }
    // Infinities and values beyond full scale are clamped to ±32767. A value such as 0.000001
    // scales to 0.03 and rounds to 0, so the next line picks 1 or -1 by its sign.
    const double scaled = std::clamp(std::round(static_cast<double>(value) * 32767.0), -32767.0, 32767.0);
    samples[i] = static_cast<std::int16_t>(scaled != 0 ? scaled : (value > 0 ? 1 : -1));
  }
  return samples;
}

std::vector<Verdict> JudgeSamples(const std::vector<std::int16_t>& samples, int sampleRate,
                                  const std::string& toneLog, const SoundOptions& options) {
  const std::vector<Sound> logged = SoundsFromToneLog(toneLog);
  std::vector<Sound> heard = FindSounds(samples, sampleRate);
  std::vector<Verdict> verdicts;
  const double pitchShare = options.deviceClock ? tolerance::kDeviceClockPitchShare : tolerance::kPitchShare;
  // Must come before JudgeSound: it writes the unheard steps back into heard, and without them the
  // order and length checks would fail for the late start too. Its verdict is then the first in
  // the list.
  if (options.lateStart) verdicts.push_back(TakeLateStart(heard, logged, pitchShare));
  for (Verdict& verdict : JudgeSound(heard, FindEvents(logged), pitchShare)) verdicts.push_back(std::move(verdict));
  return verdicts;
}

Verdict JudgeExit(int code, int expected) {
  const std::string check = "the game ends with exit code " + std::to_string(expected);
  if (code == expected) return {check, true, "exit code " + std::to_string(code)};
  return {check, false, "exit code " + std::to_string(code) + ", not " + std::to_string(expected)};
}

}  // namespace judge
