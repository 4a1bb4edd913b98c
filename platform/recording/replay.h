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
constexpr int kReplayLimit = 4;      // the replay reached its time limit, or the calls that allows
constexpr int kReplayParted = 5;     // the replay went elsewhere: a frame hash or a call differs
constexpr int kBadRecording = 65;    // the file is not a recording this program can read
constexpr int kNoRecording = 66;     // the file cannot be opened or read at all (EX_NOINPUT)
constexpr int kReplayFault = 70;     // the replay itself failed: out of memory, or a fault of ours

// The backend calls a headless replay allows for each millisecond of its time limit. A real game
// makes at most some 200 calls a second (the welcome's star field, a Delay of 5 ms a call; the
// board and the animations far fewer): ten times that leaves room for any game, yet bounds the
// calls that take no time on the virtual clock (readings of the time of day, polls) however many
// a recording asks for.
constexpr std::uint64_t kCallsPerMs = 2;

// The exit codes an `end` line can give at a step where the program did not end itself: the game
// was ended from outside, by its window's closing (0) or by SIGHUP, SIGINT or SIGTERM (128 + N).
bool EndedFromOutside(int exitCode);

// The first line that lies beyond the limits (at a time past `limitMicros`, or at a step past
// `callLimit`), as a message that names it and the limit; "" when there is none. 0: no limit.
std::string BeyondLimits(const Recording& recording, std::uint64_t limitMicros, std::uint64_t callLimit);

// Thrown through the program to end a replay; caught by the replay's entry point alone. Not a
// std::exception, so that no handler in the program can take it for an error of its own.
struct ReplayStop {
  int exitCode = 0;
  std::string message;  // empty when the game ended as recorded
};

class ReplayCursor {
 public:
  // The recorded keys and Ctrl+Break go to `to`, as a backend hands over the player's. `callLimit`:
  // the calls after which the replay stops with kReplayLimit (0: none).
  ReplayCursor(Recording recording, Input& to, std::uint64_t callLimit = 0)
      : recording_(std::move(recording)), to_(to), callLimit_(callLimit) {}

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
  // The recorded time of the key or Ctrl+Break next due (or of the last one), for pacing a replay
  // in the window. Looks ahead from where it last found one, so that a whole replay's calls scan
  // the recording once.
  std::uint64_t NextKeyMicros();
  // The backend calls made so far.
  std::uint64_t Step() const { return step_; }

 private:
  const Event* Next() const { return next_ < recording_.events.size() ? &recording_.events[next_] : nullptr; }
  // The step of the entry next due: a `time` entry with repeats is due at one step after another.
  std::uint64_t StepOf(const Event& e) const { return e.step + (&e == Next() ? repeated_ : 0); }
  // Takes the entry next due (one of its repeats).
  void Take();
  // Starts a call: checks that no entry of an earlier step was left over.
  void BeginCall(const char* call);
  // The entry this call must find at its step.
  const Event& Expect(Event::Kind kind, const char* call, const char* wanted);
  // Keys and Ctrl+Break of this step to the program; an `end` of this step ends the run.
  void Deliver();
  // Whether the entries left at this step are keys and Ctrl+Break ending in an end from outside:
  // the call was ended before it could give what it reads (the window closed during it).
  bool EndedDuringThisCall() const;
  [[noreturn]] void Part(const std::string& what) const;

  Recording recording_;
  Input& to_;
  std::uint64_t callLimit_ = 0;
  std::size_t next_ = 0;
  std::uint64_t repeated_ = 0;  // repeats of the entry next due already taken
  std::size_t nextKey_ = 0;     // no key or Ctrl+Break before this entry from next_ on
  const char* call_ = "";       // what the call being replayed does, for a message
  std::uint64_t step_ = 0;
  std::size_t keysGiven_ = 0;
  Key lastKey_{};
  std::uint64_t lastMicros_ = 0;
};

}  // namespace platform::recording
