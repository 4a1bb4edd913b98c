// A wall-clock alarm for whole-game runs. The virtual clock's limit stops a game that waits too
// long, but not one caught in a loop that never reads the clock (a computer that can never find
// its line): this ends such a run after a time no game comes near, saying what it was doing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "game/state.h"

namespace reliability {

class HangWatchdog {
 public:
  // Aborts the process (so that libFuzzer keeps the input, and a forked soak job is seen to die)
  // when `limit` passes without a Note, after writing `label` and the last note to stderr.
  HangWatchdog(std::chrono::milliseconds limit, std::string label);
  ~HangWatchdog();
  HangWatchdog(const HangWatchdog&) = delete;
  HangWatchdog& operator=(const HangWatchdog&) = delete;

  // The game goes on: the alarm starts again, and `state` is what a hang from here would report.
  void Note(std::string state);
  // The longest time between two notes so far (what the limit must stay far above).
  std::chrono::milliseconds LongestGap();

 private:
  void Watch();

  const std::chrono::milliseconds limit_;
  const std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string state_ = "before the first line";
  std::chrono::steady_clock::time_point due_;
  std::chrono::steady_clock::duration longest_{};
  bool done_ = false;
  std::thread thread_;
};

// The board as text, spots as '+' and drawn lines as '-' and '|', and the line about to be
// recorded (FirstSpot–SecondSpot).
std::string BoardPicture(const GameState& s);

}  // namespace reliability
