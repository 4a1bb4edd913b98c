// The scenario's steps against the real window. A failed step ends the run: the game is then in
// an unknown state, and the checks after it are reported as not reached.
#include "tests/e2e/scenario_runner.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/headless/headless.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/key_names.h"
#include "tests/judge/scenario.h"
#include "tests/judge/judge.h"
#include "tests/judge/text_file.h"
#include "tests/judge/tolerances.h"

namespace e2e {

namespace {

// For the whole script in the headless runner, not for one frame.
constexpr int kHeadlessMs = 120000;
constexpr int kWindowStateMs = 5000;
// The least time the victory step waits; a longer shot timeout replaces it.
constexpr int kVictoryMs = 10000;
// The band above the game-over panel, where the victory animation's top figure walks.
constexpr Region kTopFigureBand{0, 0, 639, 130};
// How soon the game must end once its display is gone, and how it must say so.
constexpr int kLostDisplayBoundMs = 1000;
constexpr int kLostDisplayExitCode = 1;

// The name a "#@ check" step gives: its words.
std::string CheckName(const Step& step) {
  std::string name;
  for (const std::string& word : step.args) name += (name.empty() ? "" : " ") + word;
  return name;
}

// LoseDisplay reads the game's last words from this file, so a game whose scenario has a
// lose-display step must be started with this log.
std::string GameLogPath(const ScenarioOptions& options) { return options.outDir + "/game.log"; }

// A file that is missing or cannot be read counts as empty; the error_code keeps file_size from
// throwing.
std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace

// Makes the reference frames that Shot later reads as expected/NAME.png, so it must succeed before
// any step runs against the window. A failure is already reported when this returns false.
bool RunHeadless(const std::string& headlessPath, const std::string& scriptPath, const std::string& outDir,
                 Report& report) {
  std::filesystem::create_directories(outDir + "/expected");
  Process headless({headlessPath, scriptPath, "--shots", outDir + "/expected", "--tones", outDir + "/expected.tones"},
                   {}, outDir + "/headless.log");
  const auto code = headless.Wait(kHeadlessMs);
  // 0 after Esc; 3 when the script ends with the game waiting, as one that closes the window does.
  if (code && (*code == 0 || *code == platform::headless::kScriptRanOut)) return true;
  report.Fail("headless run", "korvanel-headless " +
                                  (code ? "ended with " + std::to_string(*code) : std::string("did not end")) +
                                  " (see " + outDir + "/headless.log)");
  return false;
}

// The outcome goes only into the report: each stage that fails adds its own line and returns, so
// later stages never start on a broken base.
void RunScenario(const ScenarioOptions& options, Report& report) {
  std::vector<Step> steps;
  try {
    // Parsed before anything is started, so an unreadable script costs no headless run and becomes
    // a FAIL line instead of an exception.
    steps = ParseScenario(ReadTextFile(options.scriptPath));
  } catch (const std::exception& error) {
    report.Fail("scenario " + options.scriptPath, error.what());
    return;
  }
  if (!RunHeadless(options.headlessPath, options.scriptPath, options.outDir, report)) return;
  // Declared before the game because GameWindow keeps a reference to it; it must be destroyed
  // last.
  XSession x;
  if (!x.Ok()) {
    report.Fail("display", "cannot connect to the X display");
    return;
  }
  // The wrapper's words come first, then the game, then its arguments: wrapper {"valgrind", "-q"}
  // gives valgrind -q GAME ARGS.
  std::vector<std::string> argv = options.wrapper;
  argv.push_back(options.gamePath);
  argv.insert(argv.end(), options.gameArgs.begin(), options.gameArgs.end());
  GameWindow game(x, argv, options.environment, GameLogPath(options));
  std::string why;
  if (!game.Appear(options.appearTimeoutMs, why)) {
    report.Fail("window shows", why);
    return;
  }
  // A scenario has to end the game itself, with exit, close or lose-display. When Run returns
  // false the failure is already reported, so nothing is added here.
  if (StepRunner(game, options, report).Run(steps) && !game.Game().Poll()) {
    report.Fail("end", "the game still runs after the last step");
  }
}

// Runs the steps in order up to the first failure. Each step function returns false with its
// reason in why_, and the failure is reported under the check then open.
bool StepRunner::Run(const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    // Ends the steps as a success with the game still running, so that the caller can take over,
    // as the computer game does. Steps after it are neither run nor reported.
    if (step.kind == Step::Kind::Action && step.name == "play") break;
    bool ok = true;
    switch (step.kind) {
      case Step::Kind::Keys: ok = Keys(step); break;
      case Step::Kind::Shot: ok = Shot(step); break;
      case Step::Kind::Action: ok = Action(step); break;
    }
    if (ok) continue;
    report_.Fail(check_, "line " + std::to_string(step.line) + ": " + why_);
    // Each later check still gets its line, so a broken run does not look like a shorter one.
    for (std::size_t j = i + 1; j < steps.size(); ++j) {
      if (steps[j].kind == Step::Kind::Action && steps[j].name == "check") {
        report_.Fail(CheckName(steps[j]), "not reached: an earlier step failed");
      }
    }
    return false;
  }
  // The last check has no following check step to close it.
  EndCheck();
  return true;
}

// Passes the open check. With 2 frames and an exit detail, the line reads "2 frames as the
// headless runner's; exit code 0, ...".
void StepRunner::EndCheck() {
  // Steps under the name "start" get a line only if they compared a frame.
  if (check_ == "start" && shotsInCheck_ == 0) return;
  std::string detail = checkDetail_;
  if (shotsInCheck_ > 0) {
    detail = std::to_string(shotsInCheck_) + (shotsInCheck_ == 1 ? " frame" : " frames") + " as the headless runner's" +
             (detail.empty() ? "" : "; " + detail);
  }
  report_.Pass(check_, detail);
  // Cleared so that the next check does not inherit this one's detail and frame count.
  checkDetail_.clear();
  shotsInCheck_ = 0;
}

// An absolute time counts from start_, a relative one from last_, the end of the latest keys or
// shot: atMs 2000 and afterMs 500 mean 2500 ms after start_. A moment already past does not wait
// at all.
void StepRunner::WaitFor(const platform::headless::Timing& timing) {
  if (!timing.timed) return;
  const Clock::time_point base = timing.absolute ? start_ + std::chrono::milliseconds(timing.atMs) : last_;
  std::this_thread::sleep_until(base + std::chrono::milliseconds(timing.afterMs));
}

bool StepRunner::Keys(const Step& step) {
  WaitFor(step.timing);
  // All keys are translated before any is typed, so an untypable one leaves the game untouched.
  const auto names = XKeyNames(step.keys);
  if (!names) {
    why_ = "a key that a keyboard cannot type";
    return false;
  }
  if (!game_.Type(*names)) {
    why_ = "xdotool could not type the keys";
    return false;
  }
  // Taken after xdotool has returned, so relative times count from the end of the typing.
  last_ = Clock::now();
  return true;
}

bool StepRunner::Shot(const Step& step) {
  WaitFor(step.timing);
  const std::string expectedPath = options_.outDir + "/expected/" + step.name + ".png";
  const auto expected = ReadPng(expectedPath);
  if (!expected) {
    why_ = "the headless runner made no frame " + expectedPath;
    return false;
  }
  WaitOptions wait;
  wait.timeoutMs = options_.shotTimeoutMs;
  std::optional<Pixel> allowed;
  // The flag covers one shot only: the next one is compared exactly again unless another stars
  // step precedes it.
  if (starsNext_) {
    wait.stable = false;  // the stars never hold still
    allowed = judge::tolerance::kStar;
    starsNext_ = false;
  }
  const FrameWait seen = game_.WaitForFrame(*expected, wait, allowed);
  // Relative times after a shot count from when its frame was seen, so a slow game shifts the
  // steps that follow instead of running into them.
  last_ = Clock::now();
  if (seen.ok) {
    ++shotsInCheck_;
    return true;
  }
  const std::string base = options_.outDir + "/" + step.name;
  std::ostringstream why;
  why << "frame " << step.name << " after " << options_.shotTimeoutMs / 1000 << " s: " << seen.why;
  if (seen.window) {
    // The last capture as every lane's frames are judged, with the judge's words and picture.
    const judge::FrameVerdict verdict = judge::JudgeFrame(*seen.window, *expected, allowed.has_value());
    why << " (" << verdict.detail << ")";
    // The picture is mentioned only if it was really written.
    if (verdict.picture && WritePng(*verdict.picture, base + "-diff.png")) {
      why << "; captured | headless | difference in " << base << "-diff.png";
    }
    WritePng(*seen.window, base + "-window.png");
  }
  why_ = why.str();
  return false;
}

// The time in the detail runs from last_, which keys and shots both set, to the moment the end was
// first seen. It is reported but not judged; only the exit code is.
bool StepRunner::Exit(int expected) {
  const auto code = game_.Game().Wait(options_.exitTimeoutMs);
  if (!code) {
    why_ = "the game did not end within " + std::to_string(options_.exitTimeoutMs / 1000) + " s";
    return false;
  }
  if (*code != expected) {
    why_ = "exit code " + std::to_string(*code) + ", not " + std::to_string(expected);
    return false;
  }
  std::ostringstream detail;
  detail.precision(0);
  detail << std::fixed << "exit code " << *code << ", "
         << std::chrono::duration<double, std::milli>(game_.Game().EndedAt() - last_).count()
         << " ms after the last key";
  checkDetail_ = detail.str();
  return true;
}

bool StepRunner::Close() {
  // Taken before the request, so sending it counts towards the bound.
  const Clock::time_point asked = Clock::now();
  if (!game_.X().RequestClose(game_.Id())) {
    why_ = "the close request could not be sent";
    return false;
  }
  const auto code = game_.Game().Wait(options_.exitTimeoutMs);
  const double ms = MillisSince(asked);
  if (!code) {
    why_ = "the game still runs " + std::to_string(options_.exitTimeoutMs / 1000) + " s after its window was closed";
    return false;
  }
  std::ostringstream took;
  took.precision(1);
  took << std::fixed << ms << " ms";
  // Two limits apply: exitTimeoutMs is how long to wait at all, closeBoundMs how quick the end
  // must be. A game that ends between the two fails with its measured time.
  if (*code != 0 || ms > options_.closeBoundMs) {
    why_ = "closed: exit code " + std::to_string(*code) + " after " + took.str() + " (wanted 0 within " +
           std::to_string(options_.closeBoundMs) + " ms)";
    return false;
  }
  checkDetail_ = "exit code 0, " + took.str() + " after the close request";
  return true;
}

bool StepRunner::LoseDisplay() {
  const std::string logPath = GameLogPath(options_);
  // Marks where the log stood, so that what the game printed earlier is not taken for its message
  // about the lost display.
  const std::uintmax_t logBefore = SizeOf(logPath);
  const Clock::time_point cut = Clock::now();
  if (!game_.X().CutConnection(game_.Id())) {
    why_ = "the server would not drop the game's connection";
    return false;
  }
  const auto code = game_.Game().Wait(options_.exitTimeoutMs);
  const double ms = std::chrono::duration<double, std::milli>(game_.Game().EndedAt() - cut).count();
  if (!code) {
    why_ = "the game still runs " + std::to_string(options_.exitTimeoutMs / 1000) + " s after losing its display";
    game_.Game().Kill();
    return false;
  }
  std::string said = ReadTextFile(logPath).substr(static_cast<std::size_t>(logBefore));
  // Exactly one line means that the first newline is also the last character: "gone\n" passes,
  // while "a\nb\n" and "gone" without a newline do not.
  const bool oneLine = !said.empty() && said.find('\n') == said.size() - 1;
  // Stripped only after the test above, which needs the newline; the message is then quoted in the
  // detail.
  if (!said.empty() && said.back() == '\n') said.pop_back();
  std::ostringstream took;
  took.precision(1);
  took << std::fixed << ms << " ms";
  // All three must hold: the exit code, the time and the single line.
  if (*code != kLostDisplayExitCode || ms > kLostDisplayBoundMs || !oneLine) {
    why_ = "display lost: exit code " + std::to_string(*code) + " after " + took.str() + ", said \"" +
           said.substr(0, 300) + "\" (wanted exit code " + std::to_string(kLostDisplayExitCode) + " within " +
           std::to_string(kLostDisplayBoundMs) + " ms and one line)";
    return false;
  }
  checkDetail_ = "exit code " + std::to_string(*code) + ", " + took.str() + " after the connection was cut: \"" +
                 said + "\"";
  return true;
}

// `what` completes the failure's sentence "the window is not ...". The state is read again for
// that message, so it may be newer than the last one judged.
bool StepRunner::WindowTo(const std::string& what, const std::function<bool(const WindowState&)>& accept) {
  if (game_.WaitForState(accept, kWindowStateMs)) return true;
  const auto state = game_.State();
  std::ostringstream why;
  why << "the window is not " << what << " after " << kWindowStateMs / 1000 << " s: it is ";
  if (state) {
    why << state->width << "x" << state->height << (state->viewable ? ", viewable" : ", not viewable");
  } else {
    why << "gone";
  }
  why_ = why.str();
  return false;
}

bool StepRunner::Action(const Step& step) {
  // A missing argument or one that is not a number throws here; it does not become a failed step
  // through why_.
  const auto arg = [&](std::size_t i) { return std::stoi(step.args.at(i)); };
  const std::string& name = step.name;
  if (name == "check") {
    // Closes the previous check under its old name, so it must come before check_ changes.
    EndCheck();
    check_ = CheckName(step);
    return true;
  }
  if (name == "stars") {
    starsNext_ = true;
    return true;
  }
  if (name == "pause") {
    // last_ stays as it was, so a relative time in the next step counts from before the pause and
    // the two overlap.
    SleepMillis(arg(0));
    return true;
  }
  if (name == "exit") return Exit(arg(0));
  if (name == "close") return Close();
  if (name == "lose-display") return LoseDisplay();
  if (name == "victory") {
    WaitOptions wait;
    wait.timeoutMs = std::max(kVictoryMs, options_.shotTimeoutMs);  // a game under valgrind is slow to get there
    // The figure moves, so two captures in a row need not be equal.
    wait.stable = false;
    const FrameWait seen = game_.WaitFor(
        [](const Image& frame) {
          // One pure white pixel in the band is enough, both bounds included. The step therefore
          // belongs where nothing else in the band is white.
          for (int y = kTopFigureBand.y1; y <= kTopFigureBand.y2; ++y)
            for (int x = kTopFigureBand.x1; x <= kTopFigureBand.x2; ++x)
              if (frame.At(x, y) == Pixel{255, 255, 255}) return true;
          return false;
        },
        wait);
    if (!seen.ok) why_ = "no figure of the victory animation showed: " + seen.why;
    return seen.ok;
  }
  if (name == "resize") {
    // The numbers are for the comparison below; xdotool gets the script's own words.
    const int width = arg(0), height = arg(1);
    if (!game_.Xdotool({"windowsize", "%w", step.args[0], step.args[1]})) {
      why_ = "xdotool windowsize failed";
      return false;
    }
    // The size must match exactly, so a window manager that adjusts the request makes the step
    // fail.
    return WindowTo("resized", [&](const WindowState& s) { return s.width == width && s.height == height; });
  }
  if (name == "fullscreen") {
    const auto state = game_.State();
    // Remembered before the switch, because the windowed step checks that the window returns to
    // this size; it needs a fullscreen step before it.
    if (state) windowed_ = *state;
    if (!game_.Type({"alt+Return"})) {
      why_ = "xdotool could not type Alt+Enter";
      return false;
    }
    const int width = game_.X().ScreenWidth(), height = game_.X().ScreenHeight();
    return WindowTo("full screen", [&](const WindowState& s) { return s.width == width && s.height == height; });
  }
  if (name == "windowed") {
    // The same chord toggles both ways, so this step must start from full screen.
    if (!game_.Type({"alt+Return"})) {
      why_ = "xdotool could not type Alt+Enter";
      return false;
    }
    return WindowTo("back to its size", [&](const WindowState& s) {
      return s.viewable && s.width == windowed_.width && s.height == windowed_.height;
    });
  }
  if (name == "minimise") {
    if (!game_.Xdotool({"windowminimize", "%w"})) {
      why_ = "xdotool windowminimize failed";
      return false;
    }
    // A minimised window cannot be captured, so a shot needs a restore step first.
    return WindowTo("minimised", [](const WindowState& s) { return !s.viewable; });
  }
  if (name == "restore") {
    if (!game_.Xdotool({"windowactivate", "%w"})) {
      why_ = "xdotool windowactivate failed";
      return false;
    }
    return WindowTo("restored", [](const WindowState& s) { return s.viewable; });
  }
  // An unknown name fails the run instead of being skipped. "play" does not get here, since Run
  // stops at it.
  why_ = "unknown step " + name;
  return false;
}

}  // namespace e2e
