// HangWatchdog: a thread that waits for notes, and ends the process when they stop coming.
#include "tests/fuzz/hang_watchdog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace reliability {

// The first limit runs from construction, as if a note had come then. The class declares thread_
// last, so every member that Watch reads is built before the thread starts.
HangWatchdog::HangWatchdog(std::chrono::milliseconds limit, std::string label)
    : limit_(limit), label_(std::move(label)), due_(std::chrono::steady_clock::now() + limit), thread_([this] { Watch(); }) {}

HangWatchdog::~HangWatchdog() {
  {
    // Setting done_ under the mutex keeps Watch from testing it, missing the change and then
    // sleeping through the wake-up below.
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void HangWatchdog::Note(std::string state) {
  const std::lock_guard<std::mutex> lock(mutex_);
  state_ = std::move(state);
  const auto now = std::chrono::steady_clock::now();
  // due_ - limit_ is the moment of the note before, or of construction. With a limit of 1000 ms
  // and due_ at 5000, a note at 4300 follows one at 4000: a gap of 300 ms.
  longest_ = std::max(longest_, now - (due_ - limit_));
  due_ = now + limit_;
}

std::chrono::milliseconds HangWatchdog::LongestGap() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
}

void HangWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!done_) {
    if (wake_.wait_until(lock, due_, [this] { return done_; })) return;
    // Note moves due_ without waking this thread, so the wait can run out at an older deadline;
    // the loop then waits for the new one.
    if (std::chrono::steady_clock::now() < due_) continue;  // a note came meanwhile
    std::fprintf(stderr, "hang: %s: no line for %lld ms of wall time; the game hangs %s\n", label_.c_str(),
                 static_cast<long long>(limit_.count()), state_.c_str());
    std::fflush(stderr);
    std::abort();
  }
}

std::string BoardPicture(const GameState& s) {
  const int n = s.BoardSize;
  if (n < 2 || n > 10) return "(no board)";
  std::string text;
  for (int number = 1; number <= n; ++number) {
    for (int letter = 0; letter < n; ++letter) {
      text += '+';
      if (letter + 1 < n) text += s.HorizontalLines[letter][number] != 0 ? "---" : "   ";
    }
    text += '\n';
    if (number == n) break;
    for (int letter = 0; letter < n; ++letter) {
      text += s.VerticalLines[letter][number] != 0 ? '|' : ' ';
      if (letter + 1 < n) text += "   ";
    }
    text += '\n';
  }
  const auto spot = [](const Spot& p) { return std::string(1, static_cast<char>('A' + p.Letter)) + std::to_string(p.Number); };
  return text + "the line being recorded: " + spot(s.FirstSpot) + spot(s.SecondSpot) + "\n";
}

}  // namespace reliability
