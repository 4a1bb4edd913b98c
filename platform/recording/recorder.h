// RecordingBackend: a backend that passes every call on to the real one and writes, as it goes,
// what came back into the program: the display's opening, each reading of the time of day and of
// the clock, each key and Ctrl+Break at the call that delivered it, and at each wait for a key the
// hash of the frame shown. The game cannot tell it is there.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "platform/backend.h"
#include "platform/recording/recording.h"

namespace platform::recording {

constexpr int kIncompleteRecording = 74;  // the game ended well, but its recording could not all be written

// Where the lines go: each call writes one whole line and says whether it was written.
using LineSink = std::function<bool(const std::string& line)>;

class RecordingBackend final : public Backend {
 public:
  // `name` is the recording's file name, for the message that it is incomplete.
  RecordingBackend(Backend& inner, LineSink sink, std::string name, std::ostream& err);

  // Writes the header; false if it could not be written.
  bool Begin(const std::string& program, const std::string& start);

  bool OpenDisplay() override;
  std::uint64_t NowMicros() override;
  TimeOfDay ReadTimeOfDay() override;
  void Sleep(int ms) override;
  void Poll() override;
  void WaitForKey() override;
  void SetSpeaker(std::uint32_t divisor) override { inner_.SetSpeaker(divisor); }
  [[noreturn]] void Exit(int code) override;

  // For a backend that ends the program from inside one of its own calls (the window closed):
  // writes the keys that call delivered and the end, and returns the exit code to end with.
  int NoteExit(int code);

  bool Complete() const { return !failed_; }

 private:
  // Around every call that may deliver keys: notes the buffer before, writes what arrived after.
  void BeforeCall();
  void WriteArrivals();
  void Write(const Event& event);
  void WriteLine(const Event& event);
  void FlushTimes();

  Backend& inner_;
  LineSink sink_;
  std::string name_;
  std::ostream& err_;
  std::uint64_t step_ = 0;
  std::size_t keysBefore_ = 0;
  bool breakBefore_ = false;
  bool inCall_ = false;
  bool ended_ = false;
  bool failed_ = false;
  // The computer reads the time of day many times in a row within one hundredth: such a run is
  // held back and written as one line once it ends (at the latest at the next wait for a key).
  Event pendingTime_{};
  bool timePending_ = false;
};

// A sink that appends to the file `path`, created or emptied first, each line in one write(2) so
// that a program killed at any moment leaves whole lines. Null if the file cannot be opened;
// `error` then says why.
LineSink FileSink(const std::string& path, std::string& error);

// The local date and time now, as the `start` line gives it: "2026-12-22 11:30:05".
std::string LocalStartText();

}  // namespace platform::recording
