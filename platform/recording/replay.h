// ReplayCursor: the recording's entries handed back to a replaying backend one call at a time, in
// the order the recorded run made its calls, with a check at every call that the replay is still
// on the recorded path. Shared by the headless replay and the window's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/recording/recording.h"

namespace platform::recording {

// Exit codes of a replay that did not end as the recording did.
constexpr int kRecordingRanOut = 3;  // the recording stops (no `end` line) where the game goes on
constexpr int kReplayParted = 5;     // the replay went elsewhere: a frame hash or a call differs
constexpr int kBadRecording = 65;    // the recording cannot be read

// Thrown through the program to end a replay; caught by the replay's entry point alone. Not a
// std::exception, so that no handler in the program can take it for an error of its own.
struct ReplayStop {
  int exitCode = 0;
  std::string message;  // empty when the game ended as recorded
};

class ReplayCursor {
 public:
  explicit ReplayCursor(Recording recording) : recording_(std::move(recording)) {}

  // One per backend call, in the program's order; each throws ReplayStop when the replay leaves
  // the recording, and ends the run where the recording says the program was ended from outside.
  bool Display();
  std::uint64_t Clock();
  TimeOfDay Time();
  // A wait for a key showing a frame with `hash`; returns when the recorded run showed it.
  std::uint64_t Wait(std::uint64_t hash);
  // A Delay or a poll for keys.
  void Pass();
  // The program ends itself with `code`.
  [[noreturn]] void End(int code);

  // Keys handed to the program so far.
  std::size_t KeysGiven() const { return keysGiven_; }
  // The recorded time of the entry next due (or of the last one), for pacing a replay in the window.
  std::uint64_t NextKeyMicros() const;

 private:
  const Event* Next() const { return next_ < recording_.events.size() ? &recording_.events[next_] : nullptr; }
  // Starts a call: checks that no entry of an earlier step was left over.
  void BeginCall(const char* call);
  // The entry this call must find at its step.
  const Event& Expect(Event::Kind kind, const char* call, const char* wanted);
  // Keys and Ctrl+Break of this step into the keyboard; an `end` of this step ends the run.
  void Deliver();
  [[noreturn]] void Part(const std::string& what) const;

  Recording recording_;
  std::size_t next_ = 0;
  std::uint64_t step_ = 0;
  std::size_t keysGiven_ = 0;
  Key lastKey_{};
  std::uint64_t lastMicros_ = 0;
};

}  // namespace platform::recording
