// Hours of the victory animation and of the star field on a virtual clock, with the tones played
// through the same speaker model and buffer size as the sound card's: nothing may overflow, the
// rhythm must hold, and the memory held an hour in must be all that is held at the end.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "platform/speaker.h"
#include "screens/game_over.h"
#include "screens/victory.h"
#include "screens/welcome.h"

#if KORVANEL_SANITIZED
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer runtime's own count
#endif

namespace {

// The bytes the program holds on the heap now, however they were allocated.
long long HeapInUse() {
#if KORVANEL_SANITIZED
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

class Clockwork final : public platform::Backend {
 public:
  Clockwork(std::uint64_t keyAtMicros, int hours) : keyAt_(keyAtMicros), perHour_(static_cast<std::size_t>(hours) + 1) {
    speaker_.Start(0);
  }

  bool OpenDisplay() override { return true; }
  std::uint64_t NowMicros() override { return now_; }
  platform::TimeOfDay ReadTimeOfDay() override {
    const std::uint64_t ms = now_ / 1000 % (24ULL * 3600 * 1000);
    now_ += 1000;
    return {static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms / 10 % 100)};
  }
  void Sleep(int ms) override {
    ++Hour().sleeps;
    AdvanceTo(now_ + static_cast<std::uint64_t>(ms) * 1000);
  }
  void Poll() override { AdvanceTo(now_); }
  void WaitForKey() override { AdvanceTo(std::max(now_, keyAt_)); }
  void SetSpeaker(std::uint32_t divisor) override {
    if (divisor == platform::kTimerHz / 10000) ++Hour().highClicks;
    speaker_.Post(now_, divisor);
  }
  [[noreturn]] void Exit(int) override { std::abort(); }

  struct HourFigures {
    long sleeps = 0;
    long highClicks = 0;  // 10000 Hz tones started
    long soundOnsets = 0;  // silence to sound in the samples the device got
    long long heapBytes = 0;  // held when the hour ended
  };
  const std::vector<HourFigures>& Hours() const { return perHour_; }

 private:
  static constexpr std::uint64_t kHourMicros = 3600ULL * 1'000'000;
  HourFigures& Hour() { return perHour_[std::min<std::size_t>(now_ / kHourMicros, perHour_.size() - 1)]; }

  // The device asks for a buffer every 384 samples; the clock passes each request on the way.
  void AdvanceTo(std::uint64_t target) {
    const int samples = platform::SpeakerConfig{}.bufferSamples;
    const std::uint64_t bufferMicros = static_cast<std::uint64_t>(samples) * 1'000'000 / 48'000;
    while (nextBufferAt_ <= target) {
      const std::uint64_t hourBefore = nextBufferAt_ / kHourMicros;
      speaker_.Render(nextBufferAt_, buffer_.data(), static_cast<std::size_t>(samples));
      // A click is sound after at least 10 ms of silence.
      if (std::any_of(buffer_.begin(), buffer_.end(), [](float v) { return v != 0.0f; })) {
        if (lastSoundAt_ == kNever || nextBufferAt_ - lastSoundAt_ > 10'000) {
          ++perHour_[std::min<std::size_t>(hourBefore, perHour_.size() - 1)].soundOnsets;
        }
        lastSoundAt_ = nextBufferAt_;
      }
      nextBufferAt_ += bufferMicros;
      if (nextBufferAt_ / kHourMicros != hourBefore && hourBefore < perHour_.size()) {
        perHour_[hourBefore].heapBytes = HeapInUse();
      }
    }
    now_ = target;
    if (now_ >= keyAt_ && !keyTyped_) {
      keyTyped_ = platform::Keyboard().Push({'q', 16});
    }
  }

  std::uint64_t keyAt_;
  bool keyTyped_ = false;
  std::uint64_t now_ = 0;
  std::uint64_t nextBufferAt_ = 0;
  platform::Speaker speaker_{platform::SpeakerConfig{}};
  std::array<float, 384> buffer_{};
  static constexpr std::uint64_t kNever = ~0ULL;
  std::uint64_t lastSoundAt_ = kNever;
  std::vector<HourFigures> perHour_;
};

TEST(LongRun, HoursOfEachAnimationHoldTheirRhythmAndNoMoreMemory) {
  constexpr int kHours = 3;
  struct Case {
    const char* label;
    void (*program)();
    long sleepsPerHour;
    long highClicksPerHour;
    long onsetsPerHour;
  };
  const Case cases[] = {
      // Four frames a second, each with a 10000 Hz click while drawing and a 3000 Hz one while
      // erasing. Drawing takes no virtual time, so each click lasts the speaker's shortest tone,
      // and the erasing click, at the same moment as the next frame's, is heard as one with it.
      {"the victory animation over the game-over screen",
       [] {
         GameState& s = State();
         s.PlayerNames[1] = "Ann";
         s.PlayerNames[2] = "Bob";
         s.PlayerTally = {0, 10, 6, 'A', 'B'};
         ShowGameOver();
         PlayVictoryAnimation();
       },
       4 * 3600, 4 * 3600, 4 * 3600},
      // A dot every 10 ms, silent.
      {"the star field of the welcome screen",
       [] {
         GameState& s = State();
         InitGraph(s.GraphDriver, s.GraphMode, "");
         ShowWelcomeScreen();
       },
       100 * 3600, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetGameState();
    platform::ResetServices();
    platform::Backend* previous = platform::InstalledBackend();
    Clockwork clock(kHours * 3600ULL * 1'000'000, kHours);
    platform::InstallBackend(&clock);
    c.program();
    platform::InstallBackend(previous);

    const auto& hours = clock.Hours();
    for (int h = 0; h < kHours; ++h) {
      SCOPED_TRACE("hour " + std::to_string(h + 1));
      const auto& hour = hours[static_cast<std::size_t>(h)];
      EXPECT_EQ(hour.sleeps, c.sleepsPerHour);
      EXPECT_EQ(hour.highClicks, c.highClicksPerHour);
      EXPECT_EQ(hour.soundOnsets, c.onsetsPerHour);
      // Memory is flat: what is held at the end of each hour is what was held after the first.
      EXPECT_EQ(hour.heapBytes, hours[0].heapBytes);
    }
  }
}

}  // namespace
