// The seam between the platform services and the machinery behind them: a window and sound card
// (SDL) or a virtual clock with scripted keys (headless). The services above it are the same for
// every backend; the game sees neither.
#pragma once

#include <cstdint>

#include "platform/input.h"

namespace platform {

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The 8253 timer's input clock: a tone's frequency is set through a whole divisor of it.
constexpr std::uint32_t kTimerHz = 1193182;

class Backend {
 public:
  virtual ~Backend() = default;

  // First InitGraph: opens the display. False when none can be opened.
  virtual bool OpenDisplay() = 0;

  // The program's clock in microseconds since start. Computed from a base, never accumulated.
  virtual std::uint64_t NowMicros() = 0;
  virtual TimeOfDay ReadTimeOfDay() = 0;

  // Waits `ms` milliseconds. Window events are handled and the frame is shown meanwhile; what the
  // player types goes to Arrivals().
  virtual void Sleep(int ms) = 0;
  // Does not block: hands what has arrived to Arrivals() and may show the frame.
  virtual void Poll() = 0;
  // Blocks until Arrivals() has a key waiting or Ctrl+Break; shows the frame first.
  virtual void WaitForKey() = 0;

  // The speaker: a square wave at kTimerHz / divisor, or silence for divisor 0. The backend stamps
  // the change with its own clock.
  virtual void SetSpeaker(std::uint32_t divisor) = 0;

  // Ends the program with this exit code.
  [[noreturn]] virtual void Exit(int code) = 0;

  // The program reads a line of text (a name) from now on, or no longer: a front end whose keys
  // are on the screen offers the system's own keyboard meanwhile. A notice only: it gives nothing
  // back, so a recording has no entry for it.
  virtual void ReadingLine(bool /*reading*/) {}

  // Where this backend hands what comes from the player: the program's own input unless a wrapper
  // around it hands it another.
  void Attach(Input& input) { input_ = &input; }

 protected:
  Input& Arrivals() const { return *input_; }

 private:
  Input* input_ = &ProgramInput();
};

// The backend every service goes through. Installed once by the program's entry point (or by a test).
void InstallBackend(Backend* backend);
Backend& CurrentBackend();
// The installed backend, or null: for code that installs another for a while and gives it back.
Backend* InstalledBackend();

}  // namespace platform
