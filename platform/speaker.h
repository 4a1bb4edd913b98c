// The PC speaker as audio samples: time-stamped speaker changes become a band-limited square wave,
// each change placed at its own sample a fixed latency behind the program's clock. Pure C++, so the
// sound can be checked sample by sample without an audio device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

struct SpeakerConfig {
  int sampleRate = 48000;
  int bufferSamples = 384;  // what the device asks for at a time
  // How far behind the program's clock a change is played. The part beyond one buffer is the room
  // the device's timing has to vary: a change made just after a buffer was rendered must still be
  // in time for the next one.
  int latencySamples = 480;
  float amplitude = 0.25f;     // of full scale
  int rampSamples = 12;        // 0.25 ms fade in at a start from silence and out at a stop
  int minToneSamples = 96;     // 2 ms: a shorter tone would be too short to hear
  // A device that starts again after a stall writes this far ahead before it settles into its
  // pace, so its first reading stands as much late. Allowed for at once, the first tone after the
  // stall keeps its length; followed, the relation would come down through that tone and stretch it.
  // (0 for a device that keeps what it holds while stopped.)
  int resumeFillSamples = 0;
  // A device that plays in real time has a clock of its own, which drifts from the program's and
  // is followed. One that writes the samples to a file keeps the program's timeline exactly.
  bool followDeviceClock = true;
};

// The square wave, driven by changes placed at sample indices.
class SquareWave {
 public:
  explicit SquareWave(const SpeakerConfig& config);

  // From sample `at` on the speaker plays kTimerHz / divisor, or falls silent for divisor 0. A
  // change whose sample has already been rendered takes effect at the next sample; changes keep
  // their order. When too many changes wait, the newest one replaces the last waiting one, so the
  // speaker still ends in the state it was last given.
  void Schedule(std::uint64_t at, std::uint32_t divisor);

  // The next `count` samples, in [-amplitude, amplitude]; exactly 0 while silent.
  void Render(float* out, std::size_t count);

  std::uint64_t Position() const { return position_; }
  // Moves every waiting change `samples` earlier (never before the next sample to render).
  void Advance(std::int64_t samples);
  // Silent, no fade under way and nothing scheduled: the next samples are all 0.
  bool Idle() const { return level_ == 0 && !rising_ && count_ == 0; }
  // Every change given so far has taken effect.
  bool Settled() const { return count_ == 0 && !stopPending_; }

 private:
  struct Change {
    std::uint64_t at;
    std::uint32_t divisor;
  };
  static constexpr std::size_t kCapacity = 256;

  void Apply(std::uint32_t divisor);
  float NextSample();

  SpeakerConfig config_;
  std::array<Change, kCapacity> changes_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::uint64_t lastAt_ = 0;

  std::uint64_t position_ = 0;
  double phase_ = 0;      // of the current cycle, in [0, 1); 0 at the rising edge
  double increment_ = 0;  // cycles per sample
  int level_ = 0;         // fade position, 0 (silent) to rampSamples (full)
  bool rising_ = false;   // sounding (fading in or full) rather than silent or fading out
  std::uint64_t toneStart_ = 0;
  bool stopPending_ = false;
  std::uint64_t stopAt_ = 0;
  bool heldStopFading_ = false;  // a held stop fading out, with a tone waiting for its end
};

// The relation between the program's clock and the device's sample clock. Each time the device
// asks for samples, the time it asks and the index of the first sample it wants give one reading
// of where sample 0 lies on the program's clock. The relation follows the readings gently, so
// that callback jitter does not move the tones while a device clock that drifts is followed; it
// never lags a reading by more than the latency's room beyond one buffer, so that no change can
// be too late for the next buffer; and after a stall it jumps. Without followDeviceClock only the
// first reading and the guard against lateness move it.
class SampleClock {
 public:
  explicit SampleClock(const SpeakerConfig& config) : config_(config) {}

  // Before the device runs: sample 0 is expected at `nowMicros`.
  void Start(std::uint64_t nowMicros);
  // The device asks, at `nowMicros`, for the samples from `position` on. Returns how many samples
  // earlier the changes already mapped now belong: after a stall (or the device's late start) the
  // relation jumps, and a change made during the stall is due when the device resumes, not a
  // stall's length later. 0 otherwise. `idle`: nothing sounds or is scheduled, so a reading far
  // from the relation may be taken at once.
  std::int64_t Observe(std::uint64_t nowMicros, std::uint64_t position, bool idle = false);
  // The device was stopped on purpose and starts again: its next reading is taken at once, however
  // near the relation, as after a stall.
  void Resumed() { resumed_ = true; }
  // The sample at which a change made at program time `micros` is played.
  std::int64_t SampleFor(std::uint64_t micros) const;

 private:
  SpeakerConfig config_;
  double base_ = 0;  // program time of sample 0 (before the latency)
  bool observed_ = false;
  bool resumed_ = false;
  std::uint64_t lastPosition_ = 0;
};

// What an audio callback drives: changes posted with the program's time, samples rendered as the
// device asks for them. Not thread-safe: the caller serialises Post and Render.
class Speaker {
 public:
  explicit Speaker(const SpeakerConfig& config = {});

  void Start(std::uint64_t nowMicros) { clock_.Start(nowMicros); }
  // The speaker changes at program time `micros` (divisor 0: silence). Times must not go backwards.
  void Post(std::uint64_t micros, std::uint32_t divisor);
  // The device asks at `nowMicros` for the next `count` samples.
  void Render(std::uint64_t nowMicros, float* out, std::size_t count);

  // The device was stopped on purpose and starts again (see SampleClock::Resumed).
  void Resumed() { clock_.Resumed(); }
  std::uint64_t Position() const { return wave_.Position(); }
  // How many samples may be rendered before the one that a change made at program time `micros`
  // would fall on (0: that sample is rendered already). A feed that renders ahead of the program
  // stops there, so that a change the program has yet to make is not rendered over.
  std::size_t SamplesBefore(std::uint64_t micros) const;
  bool Settled() const { return wave_.Settled(); }
  // Silent, and nothing more to come from the changes posted so far.
  bool Idle() const { return wave_.Idle(); }

 private:
  SpeakerConfig config_;
  SampleClock clock_;
  SquareWave wave_;
};

}  // namespace platform
