// Following the recording call by call. A step is one backend call: the replay makes the same
// calls in the same order as long as the program saw the same values, so the first call that
// finds a different entry (or a frame that hashes differently) is where the replay parted.
#include "platform/recording/replay.h"

#include <cstdio>

#include "platform/keyboard.h"

namespace platform::recording {

namespace {

// Checks a running program against a parsed recording and feeds it the recorded values. The public
// calls that stand for backend calls count step_ up in BeginCall; those that need a value or a
// frame take their entry through Expect, and all but End then let Deliver hand over the step's
// keys. next_ marks the first entry not yet used and only moves forward. A mismatch goes to Part,
// which throws ReplayStop with the position reached, and a normal end leaves by the same exception
// with an empty message.
const char* EntryName(Event::Kind kind) {
  switch (kind) {
    case Event::Kind::Display: return "the display's opening";
    case Event::Kind::Time: return "a reading of the time of day";
    case Event::Kind::Clock: return "a reading of the clock";
    case Event::Kind::Key: return "a key";
    case Event::Kind::Break: return "Ctrl+Break";
    case Event::Kind::Frame: return "a wait for a key";
    case Event::Kind::End: return "the end of the game";
  }
  return "";
}

std::string SecondsText(std::uint64_t micros) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(micros) / 1e6);
  return text;
}

}  // namespace

// lastMicros_ moves only with key, break and frame entries, so the time named is that of the last
// of these, not of the failing call.
void ReplayCursor::Part(const std::string& what) const {
  std::string where = "step " + std::to_string(step_) + ", " + SecondsText(lastMicros_) + " into the recorded game, ";
  where += keysGiven_ == 0 ? std::string("before the first key")
                           : "after key " + std::to_string(keysGiven_) + " (" + KeyText(lastKey_) + ")";
  throw ReplayStop{kReplayParted, "the replay parts from the recording at " + where + ": " + what};
}

// An entry of a later step is no error here, because Pass may find nothing recorded for its call.
// Without an `end`, the first call after the last entry stops the replay, even a mere poll.
void ReplayCursor::BeginCall(const char* call) {
  ++step_;
  const Event* next = Next();
  if (next == nullptr) {
    if (recording_.ended) Part(std::string("the game goes on (") + call + ") after the recording's end");
    throw ReplayStop{kRecordingRanOut, "the recording stops after line " +
                                           std::to_string(recording_.events.empty() ? 0 : recording_.events.back().line) +
                                           " without an `end`, where the game goes on: replayed up to there"};
  }
  if (next->step < step_) {
    Part("line " + std::to_string(next->line) + " has " + EntryName(next->kind) + " at step " +
         std::to_string(next->step) + ", where the replay made a call that takes none");
  }
}

// BeginCall throws when no entry is left, so `next` is not null after it. The returned reference
// stays valid because the events do not change during a replay.
const Event& ReplayCursor::Expect(Event::Kind kind, const char* call, const char* wanted) {
  BeginCall(call);
  const Event* next = Next();
  if (next->step != step_ || next->kind != kind) {
    Part(std::string("the replay ") + call + ", the recording's next entry (line " + std::to_string(next->line) +
         ", step " + std::to_string(next->step) + ") is " + EntryName(next->kind) + ", not " + wanted);
  }
  ++next_;
  return *next;
}

// Runs after Expect has used up the call's own entry, in the order the recorder writes them:
// reading or frame first, arrivals after.
void ReplayCursor::Deliver() {
  for (const Event* e = Next(); e != nullptr && e->step == step_; e = Next()) {
    switch (e->kind) {
      case Event::Kind::Key:
        Keyboard().Push(e->key);
        ++keysGiven_;
        lastKey_ = e->key;
        lastMicros_ = e->micros;
        break;
      case Event::Kind::Break:
        Keyboard().NoteBreak();
        lastMicros_ = e->micros;
        break;
      case Event::Kind::End:
        // Ended from outside during this call (the window was closed): so does the replay.
        throw ReplayStop{e->exitCode, ""};
      default:
        Part("line " + std::to_string(e->line) + " has " + EntryName(e->kind) + " in a call that takes none");
    }
    ++next_;
  }
}

bool ReplayCursor::Display() {
  const bool opened = Expect(Event::Kind::Display, "opens the display", "that").opened;
  Deliver();
  return opened;
}

std::uint64_t ReplayCursor::Clock() {
  const std::uint64_t clock = Expect(Event::Kind::Clock, "reads the clock", "that").clock;
  Deliver();
  return clock;
}

TimeOfDay ReplayCursor::Time() {
  const TimeOfDay time = Expect(Event::Kind::Time, "reads the time of day", "that").time;
  Deliver();
  return time;
}

std::uint64_t ReplayCursor::Wait(std::uint64_t hash) {
  const Event& frame = Expect(Event::Kind::Frame, "waits for a key", "that");
  // Set before the hash is compared, so that a mismatch is reported at this frame's time.
  lastMicros_ = frame.micros;
  if (frame.hash != hash) {
    char text[80];
    std::snprintf(text, sizeof text, "recorded %016llx, replayed %016llx", static_cast<unsigned long long>(frame.hash),
                  static_cast<unsigned long long>(hash));
    Part("the frame shown at the wait for a key (line " + std::to_string(frame.line) + ") differs: " + text);
  }
  Deliver();
  return frame.micros;
}

// The recorder writes nothing for a quiet delay or poll, yet it counts the step. If a key is
// recorded at step 7, passes at steps 5 and 6 deliver nothing and the one at 7 pushes it.
void ReplayCursor::Pass() {
  BeginCall("delays or polls");
  Deliver();
}

void ReplayCursor::End(int code) {
  const Event& end = Expect(Event::Kind::End, "ends the game", "that");
  if (end.exitCode != code) {
    Part("the game ends with exit code " + std::to_string(code) + ", the recording (line " +
         std::to_string(end.line) + ") with " + std::to_string(end.exitCode));
  }
  throw ReplayStop{code, ""};
}

// Looks ahead without using anything up, past frames and readings to the next key or Ctrl+Break.
// When none is left, the last time seen stands in.
std::uint64_t ReplayCursor::NextKeyMicros() const {
  for (std::size_t i = next_; i < recording_.events.size(); ++i) {
    const Event& e = recording_.events[i];
    if (e.kind == Event::Kind::Key || e.kind == Event::Kind::Break) return e.micros;
  }
  return lastMicros_;
}

}  // namespace platform::recording
