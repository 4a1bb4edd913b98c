// RecordingBackend: a backend that passes every call on to the real one and writes, as it goes,
// what came back into the program: the display's opening, each reading of the time of day and of
// the clock, each key and Ctrl+Break at the call that delivered it, and at each wait for a key the
// hash of the frame shown. The game cannot tell it is there.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/recording/recording.h"

namespace platform::recording {

constexpr int kIncompleteRecording = 74;  // the game ended well, but its recording could not all be written

// Where the lines go: each call writes one whole line (or several) and says whether it was written.
struct LineSink {
  LineSink() = default;
  LineSink(std::nullptr_t) {}
  template <typename Write>
    requires std::invocable<Write&, const std::string&> && (!std::same_as<std::decay_t<Write>, LineSink>)
  LineSink(Write write, bool replaces = false) : write(std::move(write)), replaces(replaces) {}
  explicit operator bool() const { return static_cast<bool>(write); }

  std::function<bool(const std::string& line)> write;
  // Writing would replace an earlier recording: nothing is written unless a game starts.
  bool replaces = false;
};

class RecordingBackend final : public Backend {
 public:
  // `name` is the recording's file name, for the messages about it. What `inner` hands over from
  // the player comes through the recorder, which passes it on to the program; the recorder lives
  // as long as `inner` is used (it is not handed back: the inner one may go first).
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
  void ReadingLine(bool reading) override { inner_.ReadingLine(reading); }

  // The program ends with `code` (from inside a call when it was ended from outside): writes what
  // that call delivered and the end, and returns the exit code to end with. Once.
  int NoteExit(int code);

  bool Complete() const { return !failed_; }

 private:
  // The inner backend's input: each arrival passed on to the program and noted for its call.
  class Tap final : public Input {
   public:
    explicit Tap(RecordingBackend& recorder) : recorder_(recorder) {}
    bool Key(platform::Key key) override;
    void Break() override;
    [[noreturn]] void End(int code) override;
    std::size_t KeysWaiting() const override { return recorder_.Arrivals().KeysWaiting(); }
    bool BreakPending() const override { return recorder_.Arrivals().BreakPending(); }
    std::uint64_t KeysTaken() const override { return recorder_.Arrivals().KeysTaken(); }

   private:
    RecordingBackend& recorder_;
  };

  void BeginCall();
  // Writes what arrived during the call, after the call's own entry (a replay finds them in that order).
  void EndCall();
  void Write(const Event& event);
  void WriteLine(const Event& event);
  // Text for the sink, or for later while a replaced file waits for the game to start.
  void Send(const std::string& text);
  void FlushTimes();

  Backend& inner_;
  Tap tap_{*this};
  LineSink sink_;
  std::string name_;
  std::ostream& err_;
  std::uint64_t step_ = 0;
  bool inCall_ = false;
  std::vector<Event> arrived_;  // during the call in progress: at most a buffer's worth and a Ctrl+Break
  bool ended_ = false;
  bool failed_ = false;
  // A game has started (the display opened): until then a sink that replaces a file is spared,
  // and what would go to it is held here.
  bool gameStarted_ = false;
  std::string held_;
  // The computer reads the time of day many times in a row within one hundredth: such a run is
  // held back and written as one line once it ends (at the latest at the next wait for a key).
  Event pendingTime_{};
  bool timePending_ = false;
};

// A sink that writes to the file `path` (see RecordingFile), each line in one write so that a
// program killed at any moment leaves whole lines. Null if no recording can be written there;
// `error` then says why.
LineSink FileSink(const std::string& path, std::string& error);

// The local date and time now, as the `start` line gives it: "2026-12-22 11:30:05".
std::string LocalStartText();

}  // namespace platform::recording
