// The headless replay: a backend whose clock moves only by the program's Delays (and jumps to the
// recorded moment at each wait for a key), whose keys, readings and display come from the
// recording, and which keeps the frames and tones for the files the command line asks for. Its
// work is bounded by a time limit on that clock and by the calls the limit allows.
#include "platform/headless/replay_runner.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/framebuffer.h"
#include "platform/headless/headless.h"
#include "platform/headless/output_file.h"
#include "platform/headless/runner.h"
#include "platform/quote.h"
#include "platform/recording/replay.h"
#include "platform/services.h"

namespace platform::headless {

namespace {

using recording::ReplayStop;

constexpr const char* kUsage =
    "usage: korvanel-headless --replay FILE [--shots DIR] [--final FILE.png] [--tones FILE]\n"
    "                         [--time-limit MS]\n"
    "The virtual clock stops at --time-limit, 3600000 ms (one hour) unless given.\n";

constexpr std::size_t kPathBytes = 160;  // of the recording's name in a message

std::string MsText(std::uint64_t micros) { return std::to_string(micros / 1000) + " ms"; }

class ReplayBackend final : public Backend {
 public:
  // With `shotsDir`, the frame at each wait for a key is written there as it is shown, so that a
  // long recording costs no memory for its pictures.
  ReplayBackend(recording::Recording recorded, std::string shotsDir, std::uint64_t limitMs)
      : cursor_(std::move(recorded), Arrivals(), limitMs * recording::kCallsPerMs),
        shotsDir_(std::move(shotsDir)),
        limitMicros_(limitMs * 1000) {}

  bool OpenDisplay() override { return cursor_.Display(); }
  std::uint64_t NowMicros() override { return cursor_.Clock(); }
  TimeOfDay ReadTimeOfDay() override { return cursor_.Time(); }
  void Sleep(int ms) override {
    now_ += static_cast<std::uint64_t>(std::max(ms, 0)) * 1000;
    cursor_.Pass();
    CheckTime();
  }
  void Poll() override { cursor_.Pass(); }
  void WaitForKey() override {
    ++waits_;
    if (!shotsDir_.empty()) {
      const std::string path = (std::filesystem::path(shotsDir_) / ("wait-" + std::to_string(waits_) + ".png")).string();
      std::string why;
      if (!WritePng(Screen(), path, &why, OutputPlace::kInShots) && unwritten_.empty()) unwritten_ = CannotWrite(path, why);
    }
    now_ = std::max(now_, cursor_.Wait(recording::FrameHash(Screen())));
    CheckTime();
  }
  void SetSpeaker(std::uint32_t divisor) override {
    StopTone();
    if (divisor == 0) return;
    tones_.push_back(Tone{now_, now_, divisor, static_cast<int>((kTimerHz + divisor / 2) / divisor)});
    sounding_ = true;
  }
  [[noreturn]] void Exit(int code) override { cursor_.End(code); }

  void StopTone() {
    // Makes a second call harmless, and guards back(), which must not be called on an empty list.
    if (!sounding_) return;
    tones_.back().endMicros = now_;
    sounding_ = false;
  }

  std::vector<Tone>& Tones() { return tones_; }
  // Why the first picture could not be written, if one could not.
  const std::string& Unwritten() const { return unwritten_; }

 private:
  void CheckTime() {
    if (now_ <= limitMicros_) return;
    throw ReplayStop{recording::kReplayLimit, "the time limit of " + MsText(limitMicros_) + " is reached at step " +
                                                  std::to_string(cursor_.Step()) + ", " + MsText(now_) +
                                                  " on the virtual clock (--time-limit raises it)"};
  }

  recording::ReplayCursor cursor_;
  std::string shotsDir_;
  std::uint64_t limitMicros_;
  std::string unwritten_;
  // Microseconds since the replay began.
  std::uint64_t now_ = 0;
  std::uint64_t waits_ = 0;
  std::vector<Tone> tones_;
  bool sounding_ = false;
};

struct Arguments {
  std::string recording;
  OutputNames outputs;
  std::uint64_t timeLimitMs = kDefaultTimeLimitMs;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Arguments Parse(const std::vector<std::string>& args) {
  Arguments parsed;
  bool haveRecording = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw UsageError(Excerpt(arg) + " wants a value");
      return args[++i];
    };
    if (arg == "--replay") {
      if (haveRecording) throw UsageError("one recording only");
      parsed.recording = value();
      haveRecording = true;
    } else if (arg == "--shots") {
      parsed.outputs.shotsDir = value();
    } else if (arg == "--final") {
      parsed.outputs.finalPng = value();
    } else if (arg == "--tones") {
      parsed.outputs.tonesFile = value();
    } else if (arg == "--time-limit") {
      if (const std::string why = ParseTimeLimit(value(), parsed.timeLimitMs); !why.empty()) throw UsageError(why);
    } else {
      throw UsageError(arg.starts_with("-") ? "unknown option for a replay " + Excerpt(arg) : "a replay takes no script");
    }
  }
  if (parsed.recording.empty()) throw UsageError("--replay wants a recording's name, not an empty one");
  return parsed;
}

// The pictures a replay writes into --shots: wait-N.png at the N-th wait, parted.png where it parts.
bool IsReplayShot(const std::string& stem) {
  if (stem == "parted") return true;
  if (!stem.starts_with("wait-") || stem.size() == 5 || stem[5] == '0') return false;
  return stem.find_first_not_of("0123456789", 5) == std::string::npos;
}

// Puts the backend back however the run ends.
class Installed {
 public:
  explicit Installed(Backend* backend) : previous_(InstalledBackend()) { InstallBackend(backend); }
  ~Installed() { InstallBackend(previous_); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  Backend* previous_;
};

int Main(const std::vector<std::string>& args, const std::function<void()>& program, std::ostream& err) {
  Arguments parsed;
  try {
    parsed = Parse(args);
    const std::string conflict = OutputConflict(parsed.outputs, IsReplayShot);
    if (!conflict.empty()) throw UsageError(conflict);
  } catch (const UsageError& e) {
    err << "korvanel-headless: " << Excerpt(e.what(), recording::kMessageBytes) << '\n' << kUsage;
    return kUsageError;
  }
  const std::string name = Excerpt(parsed.recording, kPathBytes);
  std::string text;
  if (const std::string why = recording::ReadLimited(parsed.recording, text); !why.empty()) {
    err << "korvanel-headless: cannot read the recording " << name << ": " << why << '\n';
    return recording::kNoRecording;
  }
  recording::Recording recorded;
  try {
    recorded = recording::Parse(text);
  } catch (const recording::BadRecording& e) {
    err << "korvanel-headless: " << name << ": " << e.what() << '\n';
    return recording::kBadRecording;
  }
  text = std::string();
  const std::string beyond =
      recording::BeyondLimits(recorded, parsed.timeLimitMs * 1000, parsed.timeLimitMs * recording::kCallsPerMs);
  if (!beyond.empty()) err << "korvanel-headless: " << name << ": " << beyond << '\n';

  const OutputNames& outputs = parsed.outputs;
  if (outputs.shotsDir) {
    if (const std::string why = PrepareShotsDir(*outputs.shotsDir); !why.empty()) {
      err << "korvanel-headless: " << CannotWrite(*outputs.shotsDir, why) << '\n';
      return kOutputError;
    }
  }
  ResetServices();
  ReplayBackend backend(std::move(recorded), outputs.shotsDir.value_or(""), parsed.timeLimitMs);
  ReplayStop stop;
  {
    const Installed installed(&backend);
    try {
      program();
      stop = ReplayStop{0, ""};  // a program that returns ends as main's return would
    } catch (const ReplayStop& s) {
      stop = s;
    }
  }
  backend.StopTone();

  bool written = true;
  const auto failed = [&](const std::string& message) {
    err << "korvanel-headless: " << message << '\n';
    written = false;
  };
  if (!backend.Unwritten().empty()) failed(backend.Unwritten());
  std::string why;
  if (outputs.shotsDir && stop.exitCode == recording::kReplayParted) {
    const std::string path = (std::filesystem::path(*outputs.shotsDir) / "parted.png").string();
    if (!WritePng(Screen(), path, &why, OutputPlace::kInShots)) failed(CannotWrite(path, why));
  }
  if (outputs.finalPng && !WritePng(Screen(), *outputs.finalPng, &why)) failed(CannotWrite(*outputs.finalPng, why));
  if (outputs.tonesFile) {
    why = WriteWholeFile(*outputs.tonesFile, ToneLogText(backend.Tones()));
    if (!why.empty()) failed(CannotWrite(*outputs.tonesFile, why));
  }
  if (!stop.message.empty()) {
    err << "korvanel-headless: " << name << ": " << stop.message << '\n';
    if (stop.exitCode == recording::kReplayParted && !outputs.finalPng && !outputs.shotsDir) {
      err << "korvanel-headless: --final FILE.png writes the frame where it parted\n";
    }
  }
  return written ? stop.exitCode : kOutputError;
}

}  // namespace

bool WantsReplay(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--replay") != args.end();
}

int ReplayMain(const std::vector<std::string>& args, const std::function<void()>& program, std::ostream& err) {
  // Whatever fails inside the parse or the replay (memory, a fault of ours) ends it with a
  // message, never with an exception that aborts the process.
  try {
    return Main(args, program, err);
  } catch (const std::bad_alloc&) {
    err << "korvanel-headless: out of memory\n";
  } catch (const std::exception& e) {
    err << "korvanel-headless: " << Excerpt(e.what(), recording::kMessageBytes) << '\n';
  }
  return kInternalError;
}

}  // namespace platform::headless
