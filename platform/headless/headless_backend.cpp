// The headless backend and Run: the program on a virtual clock that moves only when the program
// waits (Delay) or reads the time of day, with the script's keys and shots delivered at the
// program's waits for a key or at their virtual times.
//
// The clock is kept in microseconds from the run's start and set, never accumulated in steps, so
// a timed command lands exactly on its time even inside a long Delay.
#include <algorithm>
#include <utility>

#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "platform/services.h"

namespace platform::headless {

namespace {

constexpr std::uint64_t kMicrosPerMs = 1000;
constexpr std::uint64_t kTimeOfDayStepMicros = 1000;  // so that a loop reading the clock moves on
constexpr std::uint64_t kMillisPerDay = 24ULL * 60 * 60 * 1000;

// Thrown by Exit and by the run's own ends; caught by Run alone. Not a std::exception, so that no
// handler in the program can take it for an error of its own.
struct RunEnded {
  int code;
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(std::vector<ScriptCommand> script, const Options& options)
      : script_(std::move(script)), options_(options) {}

  bool OpenDisplay() override { return options_.displayAvailable; }
  std::uint64_t NowMicros() override { return now_; }

  TimeOfDay ReadTimeOfDay() override {
    const TimeOfDay& s = options_.startTime;
    const std::uint64_t startMs =
        ((static_cast<std::uint64_t>(s.hours) * 60 + static_cast<std::uint64_t>(s.minutes)) * 60 +
         static_cast<std::uint64_t>(s.seconds)) * 1000 + static_cast<std::uint64_t>(s.hundredths) * 10;
    const std::uint64_t ms = (startMs + now_ / kMicrosPerMs) % kMillisPerDay;
    const TimeOfDay reading{static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60),
                            static_cast<int>(ms / 1000 % 60), static_cast<int>(ms / 10 % 100)};
    AdvanceTo(now_ + kTimeOfDayStepMicros);
    return reading;
  }

  void Sleep(int ms) override { AdvanceTo(now_ + static_cast<std::uint64_t>(std::max(ms, 0)) * kMicrosPerMs); }

  // A KeyPressed that finds the buffer empty (and no Ctrl+Break pending) is a wait for a key: the
  // script's next untimed commands happen now. The clock does not jump: a polling loop moves it itself.
  void Poll() override {
    AdvanceTo(now_);
    if (Arrivals().KeysWaiting() != 0 || Arrivals().BreakPending()) return;
    if (next_ == script_.size()) End(kScriptRanOut);
    if (!script_[next_].timing.timed) RunUntimedUntilKeys();
  }

  void WaitForKey() override {
    AdvanceTo(now_);
    while (Arrivals().KeysWaiting() == 0 && !Arrivals().BreakPending()) {
      if (next_ == script_.size()) End(kScriptRanOut);
      if (script_[next_].timing.timed) {
        AdvanceTo(std::max(now_, DueMicros(script_[next_])));  // the program sleeps until then
      } else {
        RunUntimedUntilKeys();
      }
    }
  }

  void SetSpeaker(std::uint32_t divisor) override {
    StopTone();
    if (divisor == 0) return;
    // The backend sees only the divisor; the frequency it sounds, to the nearest hertz, stands for
    // the one asked for.
    const int hz = static_cast<int>((kTimerHz + divisor / 2) / divisor);
    tones_.push_back(Tone{now_, now_, divisor, hz});
    sounding_ = true;
  }

  [[noreturn]] void Exit(int code) override { throw RunEnded{code}; }

  // What the run did, once it has ended.
  RunResult Finish(int exitCode) {
    StopTone();
    RunResult result;
    result.exitCode = exitCode;
    result.tones = std::move(tones_);
    result.shots = std::move(shots_);
    result.finalFrame = Screen();
    result.endMicros = now_;
    result.commandsLeft = script_.size() - next_;
    return result;
  }

 private:
  [[noreturn]] void End(int code) { throw RunEnded{code}; }

  std::uint64_t DueMicros(const ScriptCommand& command) const {
    const Timing& t = command.timing;
    const std::uint64_t base = t.absolute ? t.atMs * kMicrosPerMs : lastCommandMicros_;
    return base + t.afterMs * kMicrosPerMs;
  }

  // Moves the clock to `target`, carrying out on the way every timed command that falls due, each
  // at its own time. Passing the time limit ends the run there.
  void AdvanceTo(std::uint64_t target) {
    const bool limited = options_.timeLimitMs != 0;
    const std::uint64_t limit = options_.timeLimitMs * kMicrosPerMs;
    while (next_ < script_.size() && script_[next_].timing.timed) {
      const std::uint64_t due = std::max(now_, DueMicros(script_[next_]));
      if (due > target || (limited && due > limit)) break;
      now_ = due;
      RunNext();
    }
    if (limited && target > limit) {
      now_ = limit;
      End(kTimeLimit);
    }
    now_ = target;
  }

  // The untimed commands at the head of the script, up to and including the first that types.
  void RunUntimedUntilKeys() {
    while (next_ < script_.size() && !script_[next_].timing.timed) {
      const bool types = script_[next_].kind == ScriptCommand::Kind::Keys;
      RunNext();
      if (types) return;
    }
  }

  void RunNext() {
    const ScriptCommand& command = script_[next_++];
    lastCommandMicros_ = now_;
    if (command.kind == ScriptCommand::Kind::Shot) {
      Screenshot shot{command.shotName, now_, Screen()};
      if (options_.onShot) {
        options_.onShot(shot);
      } else {
        shots_.push_back(std::move(shot));
      }
      return;
    }
    for (const ScriptKey& key : command.keys) {
      if (key.isBreak) {
        Arrivals().Break();
      } else {
        Arrivals().Key(key.key);  // a full buffer drops the key, as the PC's does
      }
    }
  }

  void StopTone() {
    if (!sounding_) return;
    tones_.back().endMicros = now_;
    sounding_ = false;
  }

  std::vector<ScriptCommand> script_;
  Options options_;
  std::size_t next_ = 0;  // the next command of the script
  std::uint64_t now_ = 0;
  std::uint64_t lastCommandMicros_ = 0;  // when the latest command happened; `wait` counts from it
  std::vector<Tone> tones_;
  bool sounding_ = false;
  std::vector<Screenshot> shots_;
};

// Installs a run's backend for its duration and gives back whatever was installed before.
class InstalledFor {
 public:
  explicit InstalledFor(Backend* backend) : previous_(InstalledBackend()) { InstallBackend(backend); }
  ~InstalledFor() { InstallBackend(previous_); }
  InstalledFor(const InstalledFor&) = delete;
  InstalledFor& operator=(const InstalledFor&) = delete;

 private:
  Backend* previous_;
};

}  // namespace

RunResult Run(const std::string& scriptText, const std::function<void()>& program, const Options& options) {
  return Run(ParseScript(scriptText), program, options);
}

RunResult Run(std::vector<ScriptCommand> script, const std::function<void()>& program, const Options& options) {
  ResetServices();
  HeadlessBackend backend(std::move(script), options);
  const InstalledFor installed(&backend);
  int exitCode = 0;  // a program that returns ends as main's return would
  try {
    program();
  } catch (const RunEnded& ended) {
    exitCode = ended.code;
  }
  return backend.Finish(exitCode);
}

}  // namespace platform::headless
