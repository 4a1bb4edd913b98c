// The speaker's square wave and the clock that places its changes on the device's samples.
//
// The wave is the PC speaker's: the timer's input clock divided by a whole number, a symmetric
// square. Its edges are band-limited with polyBLEP (a two-sample correction around each jump), so
// a 10 kHz click does not alias into a rasp at 48 kHz. Starts and stops fade over a fraction of a
// millisecond instead of jumping to or from full level, which is what makes a speaker crack.
#include "platform/speaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend.h"

namespace platform {

namespace {

// polyBLEP residual of a unit upward jump at phase 0, for a wave advancing `dt` cycles a sample.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

SpeakerConfig Checked(SpeakerConfig config) {
  config.sampleRate = std::max(config.sampleRate, 1);
  config.bufferSamples = std::max(config.bufferSamples, 1);
  config.latencySamples = std::max(config.latencySamples, 0);
  config.resumeFillSamples = std::max(config.resumeFillSamples, 0);
  config.rampSamples = std::max(config.rampSamples, 1);
  config.minToneSamples = std::max(config.minToneSamples, 0);
  return config;
}

// A later reading this far past the relation is a stall (or the device's late start), not jitter.
constexpr double kStallMicros = 20000.0;
// A later reading moves the relation by this share of the difference per callback...
constexpr double kFollowShare = 1.0 / 16.0;
// ...but never faster than this share of the time the callback covers.
constexpr double kMaxSlew = 0.02;
// While nothing sounds or waits to sound, a reading this far from the relation is taken at once:
// no tone can be stretched by it, and the next one starts on the relation the device has now (an
// output that has just started reports late at first). Nearer readings are jitter, followed gently.
constexpr double kIdleResyncMicros = 3000.0;
// A reading this much earlier than the relation is taken at once too while idle: a callback
// comes late when its thread is not run, seldom early. A device's first request, made with its
// buffer empty, stands behind the pace of the requests that follow it at once (a PulseAudio
// stream's by 2 ms); followed gently, that offset came off through the first tone, 2 % too long.
constexpr double kIdleEarlyMicros = 500.0;

}  // namespace

SquareWave::SquareWave(const SpeakerConfig& config) : config_(Checked(config)) {}

void SquareWave::Schedule(std::uint64_t at, std::uint32_t divisor) {
  at = std::max({at, position_, lastAt_});
  lastAt_ = at;
  if (count_ == kCapacity) {
    changes_[(head_ + count_ - 1) % kCapacity] = {at, divisor};
    return;
  }
  changes_[(head_ + count_) % kCapacity] = {at, divisor};
  ++count_;
}

void SquareWave::Advance(std::int64_t samples) {
  const auto earlier = [&](std::uint64_t at) {
    const std::int64_t moved = static_cast<std::int64_t>(at) - samples;
    return std::max(position_, static_cast<std::uint64_t>(std::max<std::int64_t>(moved, 0)));
  };
  for (std::size_t i = 0; i < count_; ++i) {
    Change& change = changes_[(head_ + i) % kCapacity];
    change.at = earlier(change.at);
  }
  lastAt_ = earlier(lastAt_);
}

void SquareWave::Apply(std::uint32_t divisor) {
  if (divisor != 0) {
    if (!rising_ && level_ == 0) phase_ = 0;  // a tone from silence starts on its rising edge
    // A change of pitch keeps the phase: consecutive tones join without a gap or a click.
    increment_ = static_cast<double>(kTimerHz) / divisor / config_.sampleRate;
    rising_ = true;
    toneStart_ = position_;
    stopPending_ = false;
    return;
  }
  if (!rising_) return;
  const std::uint64_t earliest = toneStart_ + static_cast<std::uint64_t>(config_.minToneSamples);
  if (earliest <= position_) {
    rising_ = false;
  } else {
    stopPending_ = true;
    stopAt_ = earliest;
  }
}

float SquareWave::NextSample() {
  if (rising_) {
    level_ = std::min(level_ + 1, config_.rampSamples);
  } else {
    level_ = std::max(level_ - 1, 0);
  }
  if (level_ == 0) {
    phase_ = 0;
    return 0.0f;
  }
  double value = 0.0;
  // Above half the sample rate the wave cannot be represented; such a pitch is inaudible anyway.
  if (increment_ < 0.5) {
    value = phase_ < 0.5 ? 1.0 : -1.0;
    value += PolyBlep(phase_, increment_);
    value -= PolyBlep(std::fmod(phase_ + 0.5, 1.0), increment_);
  }
  phase_ += increment_;
  phase_ -= std::floor(phase_);
  return static_cast<float>(value * config_.amplitude * level_ / config_.rampSamples);
}

void SquareWave::Render(float* out, std::size_t count) {
  if (Idle()) {
    std::memset(out, 0, count * sizeof(float));
    position_ += count;
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    while (count_ > 0 && changes_[head_].at <= position_) {
      // A tone that follows a click still held for its 2 ms waits for it and its fade, instead of
      // cutting it off or running on from it: two clicks are heard as two.
      if (changes_[head_].divisor != 0) {
        if (stopPending_ && position_ < stopAt_) break;
        if (stopPending_) {
          stopPending_ = false;
          rising_ = false;
          heldStopFading_ = true;
        }
        if (heldStopFading_ && level_ > 0) break;
      }
      Apply(changes_[head_].divisor);
      head_ = (head_ + 1) % kCapacity;
      --count_;
    }
    if (stopPending_ && stopAt_ <= position_) {
      stopPending_ = false;
      rising_ = false;
    }
    out[i] = NextSample();
    if (level_ == 0) heldStopFading_ = false;
    ++position_;
  }
}

void SampleClock::Start(std::uint64_t nowMicros) {
  base_ = static_cast<double>(nowMicros);
  observed_ = false;
  lastPosition_ = 0;
}

std::int64_t SampleClock::Observe(std::uint64_t nowMicros, std::uint64_t position, bool idle) {
  const double reading =
      static_cast<double>(nowMicros) - static_cast<double>(position) * 1e6 / config_.sampleRate;
  const double difference = reading - base_;
  std::int64_t moved = 0;
  if (config_.followDeviceClock && idle && (std::fabs(difference) > kIdleResyncMicros || difference < -kIdleEarlyMicros)) {
    base_ = reading;
  } else if (!observed_ || (config_.followDeviceClock && (difference > kStallMicros || resumed_))) {
    const bool stalled = observed_ && difference > kStallMicros;
    const double target =
        stalled ? reading - static_cast<double>(config_.resumeFillSamples) * 1e6 / config_.sampleRate : reading;
    if (target > base_) moved = static_cast<std::int64_t>(std::llround((target - base_) * config_.sampleRate / 1e6));
    base_ = target;
  } else {
    if (config_.followDeviceClock) {
      const double covered = static_cast<double>(position - lastPosition_) * 1e6 / config_.sampleRate;
      base_ += std::clamp(difference * kFollowShare, -covered * kMaxSlew, covered * kMaxSlew);
    }
    // A change posted after this reading maps at least `latency` past this buffer's start; it must
    // fall at or after the next buffer's.
    const double room = static_cast<double>(config_.latencySamples - config_.bufferSamples) * 1e6 / config_.sampleRate;
    base_ = std::min(base_, reading + std::max(room, 0.0));
  }
  observed_ = true;
  resumed_ = false;
  lastPosition_ = position;
  return moved;
}

std::int64_t SampleClock::SampleFor(std::uint64_t micros) const {
  const double offset = (static_cast<double>(micros) - base_) * config_.sampleRate / 1e6;
  return static_cast<std::int64_t>(std::llround(offset)) + config_.latencySamples;
}

Speaker::Speaker(const SpeakerConfig& config)
    : config_(Checked(config)), clock_(config_), wave_(config_) {}

void Speaker::Post(std::uint64_t micros, std::uint32_t divisor) {
  const std::int64_t sample = clock_.SampleFor(micros);
  wave_.Schedule(static_cast<std::uint64_t>(std::max<std::int64_t>(sample, 0)), divisor);
}

std::size_t Speaker::SamplesBefore(std::uint64_t micros) const {
  const std::int64_t sample = clock_.SampleFor(micros);
  const auto position = static_cast<std::int64_t>(wave_.Position());
  return sample > position ? static_cast<std::size_t>(sample - position) : 0;
}

void Speaker::Render(std::uint64_t nowMicros, float* out, std::size_t count) {
  if (const std::int64_t moved = clock_.Observe(nowMicros, wave_.Position(), wave_.Idle()); moved != 0) {
    wave_.Advance(moved);
  }
  wave_.Render(out, count);
}

}  // namespace platform
