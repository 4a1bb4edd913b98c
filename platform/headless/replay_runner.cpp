// The headless replay: a backend whose clock moves only by the program's Delays (and jumps to the
// recorded moment at each wait for a key), whose keys, readings and display come from the
// recording, and which keeps the frames and tones for the files the command line asks for.
#include "platform/headless/replay_runner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <ostream>
#include <stdexcept>

#include "platform/framebuffer.h"
#include "platform/headless/headless.h"
#include "platform/headless/runner.h"
#include "platform/recording/replay.h"
#include "platform/services.h"

namespace platform::headless {

namespace {

using recording::ReplayStop;

constexpr const char* kUsage =
    "usage: korvanel-headless --replay FILE [--shots DIR] [--final FILE.png] [--tones FILE]\n";

// The replay's virtual machine. The program calls it through the Backend interface while
// ReplayMain runs it, and ReplayMain then reads the tones and the first failed picture out of it.
// Answers to the program come from cursor_, while now_ is kept here to time the tones.
class ReplayBackend final : public Backend {
 public:
  // With `shotsDir`, the frame at each wait for a key is written there as it is shown, so that a
  // long recording costs no memory for its pictures.
  ReplayBackend(recording::Recording recorded, std::string shotsDir)
      : cursor_(std::move(recorded)), shotsDir_(std::move(shotsDir)) {}

  bool OpenDisplay() override { return cursor_.Display(); }
  std::uint64_t NowMicros() override { return cursor_.Clock(); }
  TimeOfDay ReadTimeOfDay() override { return cursor_.Time(); }
  void Sleep(int ms) override {
    // Milliseconds to microseconds, with a negative delay counted as none: Sleep(50) adds 50000,
    // Sleep(-5) adds nothing.
    now_ += static_cast<std::uint64_t>(std::max(ms, 0)) * 1000;
    cursor_.Pass();
  }
  void Poll() override { cursor_.Pass(); }
  void WaitForKey() override {
    ++waits_;
    // The picture is written before the cursor is given the frame's hash, so it is on disk even if
    // that call throws.
    if (!shotsDir_.empty()) {
      const std::string path = (std::filesystem::path(shotsDir_) / ("wait-" + std::to_string(waits_) + ".png")).string();
      // A failed picture does not stop the replay. The first failing path is kept, and ReplayMain
      // reports it at the end and turns the result into kOutputError.
      if (!WritePng(Screen(), path) && unwritten_.empty()) unwritten_ = path;
    }
    // The recorded moment may lie behind the delays already added up, and max keeps the clock from
    // running backwards.
    now_ = std::max(now_, cursor_.Wait(recording::FrameHash(Screen())));
  }
  void SetSpeaker(std::uint32_t divisor) override {
    // A new divisor ends the tone before it, so tones never overlap. Divisor 0 only silences, and
    // returning there also avoids dividing by zero.
    StopTone();
    if (divisor == 0) return;
    // The end starts out equal to the beginning and is filled in by StopTone. Adding half the
    // divisor rounds the frequency to the nearest whole number: 1000 over 600 gives (1000 + 300) /
    // 600 = 2, where plain division gives 1.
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

  const recording::ReplayCursor& Cursor() const { return cursor_; }
  std::vector<Tone>& Tones() { return tones_; }
  // The first picture that could not be written, if any.
  const std::string& Unwritten() const { return unwritten_; }
  std::uint64_t Now() const { return now_; }

 private:
  recording::ReplayCursor cursor_;
  std::string shotsDir_;
  std::string unwritten_;
  // Microseconds since the replay began.
  std::uint64_t now_ = 0;
  std::uint64_t waits_ = 0;
  std::vector<Tone> tones_;
  bool sounding_ = false;
};

struct Arguments {
  std::string recording;
  std::string shotsDir;
  std::string finalPng;
  std::string tonesFile;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws UsageError for anything it does not know. When --shots, --final or --tones is repeated,
// the last value counts.
Arguments Parse(const std::vector<std::string>& args) {
  Arguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw UsageError(arg + " wants a value");
      // Steps i past the value so that the loop does not read it as an option. `arg` still refers
      // to the option itself.
      return args[++i];
    };
    if (arg == "--replay") {
      if (!parsed.recording.empty()) throw UsageError("one recording only");
      parsed.recording = value();
    } else if (arg == "--shots") {
      parsed.shotsDir = value();
    } else if (arg == "--final") {
      parsed.finalPng = value();
    } else if (arg == "--tones") {
      parsed.tonesFile = value();
    } else {
      throw UsageError(arg.starts_with("-") ? "unknown option for a replay " + arg : "a replay takes no script");
    }
  }
  return parsed;
}

}  // namespace

bool WantsReplay(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--replay") != args.end();
}

int ReplayMain(const std::vector<std::string>& args, const std::function<void()>& program, std::ostream& err) {
  Arguments parsed;
  recording::Recording recorded;
  try {
    parsed = Parse(args);
    std::string text;
    if (!recording::ReadLimited(parsed.recording, text)) throw UsageError("cannot read " + parsed.recording);
    recorded = recording::Parse(text);
  } catch (const UsageError& e) {
    err << "korvanel-headless: " << e.what() << '\n' << kUsage;
    return kUsageError;
  } catch (const recording::BadRecording& e) {
    err << "korvanel-headless: " << parsed.recording << ": " << e.what() << '\n';
    return recording::kBadRecording;
  }

  if (!parsed.shotsDir.empty()) {
    // The error is dropped here because a folder that could not be made shows up as pictures that
    // cannot be written.
    std::error_code ignored;
    std::filesystem::create_directories(parsed.shotsDir, ignored);
  }
  ResetServices();
  ReplayBackend backend(std::move(recorded), parsed.shotsDir);
  // The backend is a local object, so the one installed before is remembered and put back once the
  // program has ended.
  Backend* previous = InstalledBackend();
  InstallBackend(&backend);
  ReplayStop stop;
  try {
    program();
    stop = ReplayStop{0, ""};  // a program that returns ends as main's return would
  } catch (const ReplayStop& s) {
    stop = s;
  }
  InstallBackend(previous);
  // A tone still sounding when the program stopped gets the final clock as its end.
  backend.StopTone();

  bool written = true;
  const auto write = [&](const Framebuffer& frame, const std::string& path) {
    if (WritePng(frame, path)) return;
    err << "korvanel-headless: cannot write " << path << '\n';
    written = false;
  };
  if (!backend.Unwritten().empty()) {
    err << "korvanel-headless: cannot write " << backend.Unwritten() << '\n';
    written = false;
  }
  // The last frame shown is still in Screen(), so the picture of where the replay parted can be
  // taken after the run.
  if (!parsed.shotsDir.empty() && stop.exitCode == recording::kReplayParted) {
    write(Screen(), (std::filesystem::path(parsed.shotsDir) / "parted.png").string());
  }
  if (!parsed.finalPng.empty()) write(Screen(), parsed.finalPng);
  if (!parsed.tonesFile.empty()) {
    std::ofstream tones(parsed.tonesFile, std::ios::binary);
    tones << ToneLogText(backend.Tones());
    // Flushing pushes the buffered text out, so a full disk shows here and not unnoticed in the
    // destructor.
    if (!tones.flush()) {
      err << "korvanel-headless: cannot write " << parsed.tonesFile << '\n';
      written = false;
    }
  }
  if (!stop.message.empty()) {
    err << "korvanel-headless: " << parsed.recording << ": " << stop.message << '\n';
    if (stop.exitCode == recording::kReplayParted && parsed.finalPng.empty() && parsed.shotsDir.empty()) {
      err << "korvanel-headless: --final FILE.png writes the frame where it parted\n";
    }
  }
  // A failed output outranks the replay's own result, so a caller that sees the program's exit
  // code knows the files were written.
  return written ? stop.exitCode : kOutputError;
}

}  // namespace platform::headless
