// build/bench-window_measure: figures of the real game in its window, taken from outside as a user
// meets them. Start to first frame: from the start of the process to the first capture that shows
// the welcome screen. CPU: the game's threads' run time from /proc/PID/task/*/schedstat over a
// stretch of the star field and of a wait in ReadKey. Key to frame: a key pressed through XTest
// (the X server's own input path) at the first name's prompt, where the echo is drawn at once,
// until a capture of the echo's cell shows it, polled as fast as the server answers. Peak memory:
// VmHWM at the end. Delay's overshoot, with --samples: the welcome screen's two fanfares in the
// file of SDL's disk driver, which keeps the program's timeline; each step lasts from one Sound to
// the next, a Delay(200) and a call (the last, which ends in a fade, left out). Sound to first
// sample needs the program's own clock: that is bench-sdl_sound_latency's.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

#include "tests/e2e/commands.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/process.h"
#include "tests/judge/report.h"
#include "tests/e2e/scenario_runner.h"
#include "tests/judge/sound_events.h"
#include "tests/judge/text_file.h"
#include "tests/judge/unscale.h"

namespace e2e {

using judge::Event;
using judge::EventKind;
using judge::FindEvents;
using judge::FindSounds;
using judge::ReadSamples;
using judge::kFrameHeight;
using judge::kFrameWidth;

namespace {

constexpr int kKeys = 60;
// The first name's echo: text cell (25, 20), 8 × 16 pixels from (192, 304) of the frame.
constexpr int kEchoX = 192, kEchoY = 304, kEchoWidth = 8, kEchoHeight = 16;

// CPU time of every thread of the process so far, in seconds.
double CpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "schedstat");
    unsigned long long runNs = 0;
    if (stat >> runNs) total += static_cast<double>(runNs) / 1e9;
  }
  return total;
}

long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The game's share of a core over `seconds`, and with `server` (a sound server's process id, 0 for
// none) the server's share over the same stretch after the text.
std::string CpuShare(GameWindow& game, int seconds, pid_t server, const std::string& serverName) {
  const double before = CpuSeconds(game.Game().Pid());
  const double serverBefore = server != 0 ? CpuSeconds(server) : 0;
  const Clock::time_point start = Clock::now();
  SleepMillis(seconds * 1000);
  const double elapsed = MillisSince(start) / 1000.0;
  std::ostringstream text;
  text.precision(2);
  text << std::fixed << 100.0 * (CpuSeconds(game.Game().Pid()) - before) / elapsed << " % of a core over "
       << seconds << " s";
  if (server != 0) text << ", " << serverName << " " << 100.0 * (CpuSeconds(server) - serverBefore) / elapsed << " %";
  return text.str();
}

std::string Percentiles(std::vector<double> values, const char* unit) {
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) {
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
  };
  std::ostringstream text;
  text.precision(2);
  text << std::fixed << values.size() << " samples: median " << at(0.5) << unit << ", 90th percentile " << at(0.9)
       << unit << ", max " << values.back() << unit;
  return text.str();
}

// The game's window from its start: when it is shown, and when a capture first holds the welcome
// screen's panel (its pattern of light grey dots). The window is found once; then only a small
// square in its middle, which lies inside the panel at any scale, is read each time: a whole
// window's capture took 11 to 17 ms, and finding the window again each time 20 more, so the figure
// came out up to 50 ms after the frame was shown.
bool StartToFirstFrame(XSession& x, GameWindow& game, std::string& figure) {
  const Clock::time_point start = game.Game().StartedAt();
  double shown = -1;
  std::optional<Window> window;
  for (;;) {
    if (MillisSince(start) > kAppearMs) {
      figure = "no welcome screen within " + std::to_string(kAppearMs) + " ms";
      return false;
    }
    if (!window) window = x.FindWindow(game.Game().Pid(), "KORVANEL");
    const auto state = window ? x.State(*window) : std::nullopt;
    if (state && state->viewable) {
      if (shown < 0) shown = MillisSince(start);
      const Region middle{state->width / 2 - 8, state->height / 2 - 8, state->width / 2 + 7, state->height / 2 + 7};
      if (const auto image = x.CaptureRegion(*window, middle)) {
        const bool panel = std::any_of(image->pixels.begin(), image->pixels.end(), [](const Pixel& p) {
          return p == Pixel{0xAA, 0xAA, 0xAA};
        });
        if (panel) break;
      }
    }
    SleepMillis(1);
  }
  std::ostringstream text;
  text.precision(1);
  text << std::fixed << "window shown " << shown << " ms after the start, the welcome screen in it "
       << MillisSince(start) << " ms after";
  figure = text.str();
  std::string why;
  if (game.Appear(1000, why)) return true;  // the window is the game's from now on
  figure = why;
  return false;
}

// Presses and releases `key` through XTest; when the server had it.
Clock::time_point Press(Display* display, KeySym key) {
  const KeyCode code = XKeysymToKeycode(display, key);
  const Clock::time_point at = Clock::now();
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
  return at;
}

int Stop(Report& report, const std::string& check, const std::string& why) {
  report.Fail(check, why);
  return 1;
}

}  // namespace

int MeasureCommand(const Arguments& arguments) {
  Report report(arguments.Or("lane", "measure"));
  ScenarioOptions options;
  options.scriptPath = arguments.One("setup");
  options.outDir = arguments.One("out");
  const std::string headless = arguments.One("headless");
  const auto steps = ParseScenario(ReadTextFile(options.scriptPath));
  if (!RunHeadless(headless, options.scriptPath, options.outDir, report)) return 1;

  XSession x;
  if (!x.Ok()) return Stop(report, "display", "cannot connect to the X display");
  // A wrapper runs the game (wine for the Windows build); the window is the game's process's.
  std::vector<std::string> argv = arguments.All("wrap");
  argv.push_back(arguments.One("game"));
  for (const std::string& arg : arguments.All("game-arg")) argv.push_back(arg);  // --record FILE, for one
  GameWindow game(x, argv, arguments.All("env"), options.outDir + "/game.log");
  std::string figure;
  if (!StartToFirstFrame(x, game, figure)) return Stop(report, "start to first frame", figure);
  report.Pass("start to first frame", figure);

  const int seconds = std::stoi(arguments.Or("seconds", "10"));
  const pid_t server = static_cast<pid_t>(std::stol(arguments.Or("server", "0")));
  const std::string serverName = arguments.Or("server-name", "the sound server");
  // The welcome screen's fanfares and words are over after about 10 s; the stars go on.
  SleepMillis(std::stoi(arguments.Or("skip", "0")));
  report.Pass("CPU during the star field", CpuShare(game, seconds, server, serverName));

  if (!StepRunner(game, options, report).Run(steps)) return 1;
  const std::string after = arguments.Or("after", "blocked in ReadKey");
  report.Pass("CPU " + after, CpuShare(game, 2 * seconds, server, serverName));
  if (arguments.Or("key-to-frame", "yes") == "no") {
    report.Pass("peak memory", "VmHWM " + std::to_string(PeakKilobytes(game.Game().Pid()) / 1024) + " MB");
    // Ended as a user ends it (the window closed) or as a session's end does (SIGTERM).
    const bool term = arguments.Or("end", "close") == "term";
    const Clock::time_point closed = Clock::now();
    const bool asked = term ? kill(game.Game().Pid(), SIGTERM) == 0 : x.RequestClose(game.Id());
    if (!asked || !game.Game().Wait(10000)) return Stop(report, "end", "the game did not end");
    std::ostringstream took;
    took.precision(1);
    took << std::fixed << MillisSince(closed) << " ms";
    report.Pass(term ? "SIGTERM to the end of the process" : "window closed to the end of the process", took.str());
    return report.Failures() == 0 ? 0 : 1;
  }

  // Key to frame: 'a' echoes a character, Backspace takes it away again, so the cell changes with
  // every key. Keys come at uneven times, never in step with any frame pacing.
  const auto state = game.State();
  if (!state) return Stop(report, "key to frame", "the window is gone");
  const int scale = std::min(state->width / kFrameWidth, state->height / kFrameHeight);
  const Region cell{(state->width - kFrameWidth * scale) / 2 + kEchoX * scale,
                    (state->height - kFrameHeight * scale) / 2 + kEchoY * scale, 0, 0};
  const Region echo{cell.x1, cell.y1, cell.x1 + kEchoWidth * scale - 1, cell.y1 + kEchoHeight * scale - 1};
  x.Focus(game.Id());
  std::mt19937 random(12345);
  std::vector<double> latencies;
  for (int i = 0; i < kKeys; ++i) {
    SleepMillis(40 + static_cast<int>(random() % 37));
    const auto before = x.CaptureRegion(game.Id(), echo);
    const Clock::time_point pressed = Press(x.Raw(), i % 2 == 0 ? XK_a : XK_BackSpace);
    for (;;) {
      const auto now = x.CaptureRegion(game.Id(), echo);
      if (before && now && !(*now == *before)) break;
      if (MillisSince(pressed) > 2000)
        return Stop(report, "key to frame", "no echo within 2 s of key " + std::to_string(i));
    }
    latencies.push_back(MillisSince(pressed));
  }
  report.Pass("key event to shown frame (blocked in ReadKey)",
              Percentiles(latencies, " ms") + " (goal <= one display frame)");

  report.Pass("peak memory", "VmHWM " + std::to_string(PeakKilobytes(game.Game().Pid()) / 1024) + " MB");
  if (!x.RequestClose(game.Id()) || !game.Game().Wait(10000)) return Stop(report, "end", "the game did not end");

  if (const std::string samples = arguments.Or("samples", ""); !samples.empty()) {
    std::vector<double> overshoot;
    for (const Event& event : FindEvents(FindSounds(ReadSamples(samples), 48000))) {
      if (event.kind != EventKind::Fanfare) continue;
      for (std::size_t i = 0; i + 1 < event.steps.size(); ++i) {
        overshoot.push_back(event.steps[i].endMs - event.steps[i].startMs - 200.0);
      }
    }
    if (overshoot.empty()) return Stop(report, "Delay overshoot", "no fanfare in " + samples);
    report.Pass("Delay(200) overshoot, from the fanfare's steps", Percentiles(overshoot, " ms"));
  }
  return report.Failures() == 0 ? 0 : 1;
}

}  // namespace e2e

// The command line as the real-window driver's: "--flag value" pairs.
int main(int argc, char** argv) {
  e2e::KillChildrenOnSignal();
  e2e::Arguments arguments;
  for (int i = 1; i < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag.rfind("--", 0) != 0 || i + 1 >= argc) {
      std::fprintf(stderr, "usage: bench-window_measure --lane NAME --game BIN --headless BIN --out DIR [--setup FILE]\n"
                           "       [--env N=V]... [--game-arg ARG]... [--samples FILE.raw] [--skip MS]\n");
      return 64;
    }
    arguments.values[flag.substr(2)].push_back(argv[i + 1]);
  }
  try {
    return e2e::MeasureCommand(arguments);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench-window_measure: %s\n", error.what());
    return 64;
  }
}
