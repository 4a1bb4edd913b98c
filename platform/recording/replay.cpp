// Following the recording call by call. A step is one backend call: the replay makes the same
// calls in the same order as long as the program saw the same values, so the first call that
// finds a different entry (or a frame that hashes differently) is where the replay parted.
#include "platform/recording/replay.h"

#include <algorithm>
#include <cstdio>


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

std::string MsText(std::uint64_t micros) { return std::to_string(micros / 1000) + " ms"; }

std::string LineAt(const Event& e) { return "line " + std::to_string(e.line); }

}  // namespace

bool EndedFromOutside(int exitCode) {
  // 74 (a recording that could not all be written) is the program's own code at its end, never
  // one given from outside.
  return exitCode == 0 || exitCode == 128 + 1 || exitCode == 128 + 2 || exitCode == 128 + 15;
}

std::string BeyondLimits(const Recording& recording, std::uint64_t limitMicros, std::uint64_t callLimit) {
  for (const Event& e : recording.events) {
    const bool timed = e.kind == Event::Kind::Key || e.kind == Event::Kind::Break || e.kind == Event::Kind::Frame;
    if (limitMicros != 0 && timed && e.micros > limitMicros) {
      return LineAt(e) + " is at " + MsText(e.micros) + ", past the time limit of " + MsText(limitMicros) +
             ": the replay ends there (--time-limit raises it)";
    }
    const std::uint64_t lastStep = e.step + e.repeats - 1;
    if (callLimit != 0 && lastStep > callLimit) {
      return LineAt(e) + " is at step " + std::to_string(lastStep) + ", past the " + std::to_string(callLimit) +
             " calls that the time limit of " + MsText(limitMicros) +
             " allows: the replay ends there (--time-limit raises it)";
    }
  }
  return "";
}

void ReplayCursor::Take() {
  if (++repeated_ < recording_.events[next_].repeats) return;
  repeated_ = 0;
  ++next_;
}

// lastMicros_ moves only with key, break and frame entries, so the time named is that of the last
// of these, not of the failing call.
void ReplayCursor::Part(const std::string& what) const {
  std::string where = "step " + std::to_string(step_) + ", " + SecondsText(lastMicros_) + " into the recorded game, ";
  where += keysGiven_ == 0 ? std::string("before the first key")
                           : "after key " + std::to_string(keysGiven_) + " (" + KeyText(lastKey_) + ")";
  throw ReplayStop{kReplayParted, "the replay parts from the recording at " + where + ": " + what};
}

void ReplayCursor::BeginCall(const char* call) {
  ++step_;
  call_ = call;
  if (callLimit_ != 0 && step_ > callLimit_) {
    throw ReplayStop{kReplayLimit, "the replay reached the " + std::to_string(callLimit_) +
                                       " calls its time limit allows, at " + SecondsText(lastMicros_) +
                                       " into the recorded game (--time-limit raises it)"};
  }
  const Event* next = Next();
  if (next == nullptr) {
    if (recording_.ended) Part(std::string("the game goes on (") + call + ") after the recording's end");
    const std::string last = std::to_string(recording_.events.empty() ? 0 : recording_.events.back().line);
    if (recording_.cutOffLine != 0) {
      throw ReplayStop{kRecordingRanOut, "the last line (line " + std::to_string(recording_.cutOffLine) +
                                             ") is cut off, the recording unfinished; the game goes on after line " +
                                             last + ": replayed up to there"};
    }
    throw ReplayStop{kRecordingRanOut, "the recording stops after line " + last +
                                           " without an `end`, where the game goes on: replayed up to there"};
  }
  if (StepOf(*next) < step_) {
    Part(LineAt(*next) + " has " + EntryName(next->kind) + " at step " + std::to_string(StepOf(*next)) +
         ", where the replay made a call that takes none");
  }
}

const Event& ReplayCursor::Expect(Event::Kind kind, const char* call, const char* wanted) {
  BeginCall(call);
  const Event* next = Next();
  if (StepOf(*next) == step_ && next->kind == Event::Kind::End && kind != Event::Kind::End &&
      EndedFromOutside(next->exitCode)) {
    // Ended from outside as this call began (a signal between two calls): so does the replay.
    throw ReplayStop{next->exitCode, ""};
  }
  if (StepOf(*next) == step_ && next->kind != kind && kind != Event::Kind::End && EndedDuringThisCall()) {
    Deliver();  // what the call delivered, then its end
  }
  if (StepOf(*next) != step_ || next->kind != kind) {
    Part(std::string("the replay ") + call + ", the recording's next entry (line " + std::to_string(next->line) +
         ", step " + std::to_string(StepOf(*next)) + ") is " + EntryName(next->kind) + ", not " + wanted);
  }
  Take();
  return *next;
}

bool ReplayCursor::EndedDuringThisCall() const {
  for (std::size_t i = next_; i < recording_.events.size() && recording_.events[i].step == step_; ++i) {
    const Event& e = recording_.events[i];
    if (e.kind == Event::Kind::End) return EndedFromOutside(e.exitCode);
    if (e.kind != Event::Kind::Key && e.kind != Event::Kind::Break) return false;
  }
  return false;
}

void ReplayCursor::Deliver() {
  for (const Event* e = Next(); e != nullptr && StepOf(*e) == step_; e = Next()) {
    switch (e->kind) {
      case Event::Kind::Key:
        to_.Key(e->key);
        ++keysGiven_;
        lastKey_ = e->key;
        lastMicros_ = e->micros;
        break;
      case Event::Kind::Break:
        to_.Break();
        lastMicros_ = e->micros;
        break;
      case Event::Kind::End:
        // Ended from outside during this call (the window closed, a signal): so does the replay.
        // Any other code is one only the program gives, at its own end: the recorded run ended
        // itself at this step where the replay makes another call, so the replay has parted,
        // just as at any other call that differs.
        if (!EndedFromOutside(e->exitCode)) {
          Part(LineAt(*e) + " ends the game with exit code " + std::to_string(e->exitCode) +
               ", which only the game's own end gives, where the replay " + call_ +
               " (an end from outside gives 0, 129, 130 or 143)");
        }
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

std::uint64_t ReplayCursor::NextKeyMicros() {
  nextKey_ = std::max(nextKey_, next_);
  for (; nextKey_ < recording_.events.size(); ++nextKey_) {
    const Event& e = recording_.events[nextKey_];
    if (e.kind == Event::Kind::Key || e.kind == Event::Kind::Break) return e.micros;
  }
  return lastMicros_;
}

}  // namespace platform::recording
