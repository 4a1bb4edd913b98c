// korvanel-e2e computer: a human-by-computer game played to its end in the real window, the way a
// person plays it: look at the board, type a line (a careful player's, read off the window by the
// judge's board). The computer's lines are random (its generator follows the time of day), so no
// script can know the frames in advance. Instead the game records itself (--record FILE, or
// OUT/game.rec), and the recording is replayed headless: every frame hash must hold, the replay's
// last frame must be the window's game-over screen, and its tone log goes to FILE.tones for
// korvanel-judge sound. With --record, the recording played back in a window must end there too.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/judge/board.h"
#include "tests/e2e/commands.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/key_names.h"
#include "tests/judge/report.h"
#include "tests/e2e/scenario_runner.h"
#include "tests/judge/judge.h"
#include "tests/judge/text_file.h"

namespace e2e {

using judge::Board;
using judge::GameOver;
using judge::Keys;

namespace {

constexpr int kTurnMs = 30000;   // the computer's longest thinking is well under a second
constexpr int kAnswerMs = 5000;  // for the game to take our keys
// Where a human's turn shows: the prompt area ("Enter first spot:", "Letter:") and the turn
// figure with raised arms (player 2 to move), the name above it left out.
constexpr Region kPromptArea{390, 90, 530, 200};
constexpr Region kTurnFigure{460, 270, 540, 405};
class ComputerGame {
 public:
  ComputerGame(const Arguments& arguments, Report& report)
      : arguments_(arguments),
        report_(report),
        out_(arguments.One("out")),
        size_(std::stoi(arguments.Or("size", "7"))),
        recording_(arguments.Or("record", out_ + "/game.rec")) {}

  int Run();

 private:
  bool Play(GameWindow& game, const Image& reference);
  bool ReplayRecording();
  bool ReplayInWindow(XSession& x);
  bool Fail(const std::string& check, const std::string& why) {
    report_.Fail(check, why);
    return false;
  }
  int Stop(const std::string& check, const std::string& why) {
    report_.Fail(check, why);
    return 1;
  }
  void Save(const Image& frame, const std::string& name) { WritePng(frame, out_ + "/window/" + name + ".png"); }

  const Arguments& arguments_;
  Report& report_;
  std::string out_;
  int size_;
  std::string recording_;
  std::string gameCheck_ = "a whole game against the computer, played by looking at the window";
};

int ComputerGame::Run() {
  namespace fs = std::filesystem;
  fs::create_directories(out_ + "/window");
  ScenarioOptions options;
  options.scriptPath = arguments_.One("setup");
  options.outDir = out_ + "/setup";
  const std::string headless = arguments_.One("headless");
  const auto steps = ParseScenario(ReadTextFile(options.scriptPath));
  if (!RunHeadless(headless, options.scriptPath, options.outDir, report_)) return 1;
  const auto reference = ReadPng(options.outDir + "/expected/" + arguments_.Or("turn-shot", "first-turn") + ".png");
  if (!reference) return Stop("headless run", "no frame of the first turn in " + options.outDir);

  XSession x;
  if (!x.Ok()) return Stop("display", "cannot connect to the X display");
  const std::vector<std::string> argv{arguments_.One("game"), "--record", recording_};
  GameWindow game(x, argv, arguments_.All("env"), out_ + "/game.log");
  std::string why;
  if (!game.Appear(kAppearMs, why)) return Stop("window shows", why);
  if (!StepRunner(game, options, report_).Run(steps)) return 1;

  if (!Play(game, *reference)) return 1;

  // The whole game ran without a sound device when the environment took it away; say so.
  const std::vector<std::string> threads = ThreadNames(game.Game().Pid());
  const bool audioThread = std::any_of(threads.begin(), threads.end(),
                                       [](const std::string& name) { return name.rfind("SDLAudio", 0) == 0; });
  if (arguments_.Or("expect-audio", "yes") == "no") {
    if (audioThread) {
      Fail("no audio device: the game plays on", "the game has an audio thread: a device did open");
    } else {
      report_.Pass("no audio device: the game plays on", "a whole game, no audio thread");
    }
  }

  if (!game.Type({"Escape"})) return Stop("Esc ends the program", "xdotool could not type Esc");
  const auto code = game.Game().Wait(10000);
  if (!code || *code != 0) {
    return Stop("Esc ends the program", code ? "exit code " + std::to_string(*code) : "the game did not end");
  }
  report_.Pass("Esc ends the program", "exit code 0");
  if (!ReplayRecording()) return 1;
  // Played back in a window as well where the lane asked for the recording (a minute of its own).
  if (arguments_.values.count("record") != 0 && !ReplayInWindow(x)) return 1;
  return report_.Failures() == 0 ? 0 : 1;
}

bool ComputerGame::Play(GameWindow& game, const Image& reference) {
  const auto ourTurn = [&](const Image& frame) {
    return Compare(frame, reference, kPromptArea).count == 0 && Compare(frame, reference, kTurnFigure).count == 0;
  };
  int turn = 0;
  for (;; ++turn) {
    WaitOptions wait;
    wait.timeoutMs = kTurnMs;
    const FrameWait seen = game.WaitFor([&](const Image& frame) { return ourTurn(frame) || GameOver(frame); }, wait);
    if (!seen.ok) {
      if (seen.window) WritePng(*seen.window, out_ + "/stuck-window.png");
      return Fail(gameCheck_,
                  "after turn " + std::to_string(turn) + ", neither our turn nor the game-over screen within " +
                      std::to_string(kTurnMs / 1000) + " s: " + seen.why + " (" + out_ + "/stuck-window.png)");
    }
    const Image& frame = *seen.frame;
    if (GameOver(frame)) {
      Save(frame, "game-over");
      report_.Pass(gameCheck_, std::to_string(turn) + " turns of ours to the game-over screen");
      return true;
    }
    const auto line = Board::Read(frame, size_).Choose();
    if (!line) {
      Save(frame, "no-line-left");
      return Fail(gameCheck_, "no line left to play, yet no game-over screen");
    }
    std::vector<platform::headless::ScriptKey> keys;
    for (const char c : Keys(*line)) keys.push_back({{static_cast<std::uint8_t>(c), 0}, false});
    if (!game.Type(*XKeyNames(keys))) return Fail(gameCheck_, "xdotool could not type " + Keys(*line));
    // Our keys change the prompt at once; wait for that before looking for the next turn.
    WaitOptions answer;
    answer.timeoutMs = kAnswerMs;
    answer.stable = false;
    if (!game.WaitFor([&](const Image& f) { return !ourTurn(f); }, answer).ok) {
      return Fail(gameCheck_, "the game did not take the keys " + Keys(*line) + " of turn " + std::to_string(turn + 1));
    }
  }
}

bool ComputerGame::ReplayRecording() {
  const std::string& recording = recording_;
  const std::string check = "the window's recording replayed headless, every frame hash equal";
  const std::string final = out_ + "/recording-final.png";
  Process replay({arguments_.One("headless"), "--replay", recording, "--final", final, "--tones", recording + ".tones"},
                 {}, out_ + "/recording-replay.log");
  const auto code = replay.Wait(60000);
  if (!code || *code != 0) {
    return Fail(check, "korvanel-headless --replay " +
                           (code ? "ended with " + std::to_string(*code) : std::string("did not end")) + ": " +
                           ReadTextFile(out_ + "/recording-replay.log"));
  }
  const std::string text = ReadTextFile(recording);
  std::size_t frames = 0, keys = 0;
  for (std::size_t at = text.find("\nframe "); at != std::string::npos; at = text.find("\nframe ", at + 1)) ++frames;
  for (std::size_t at = text.find("\nkey "); at != std::string::npos; at = text.find("\nkey ", at + 1)) ++keys;
  report_.Pass(check, std::to_string(frames) + " frames, " + std::to_string(keys) + " keys, " +
                          std::to_string(text.size()) + " bytes");
  const std::string last = "the replay's last frame is the window's last";
  const auto window = ReadPng(out_ + "/window/game-over.png");
  const auto replayed = ReadPng(final);
  if (!window || !replayed) return Fail(last, "a frame is missing");
  const judge::FrameVerdict verdict = judge::JudgeFrame(*window, *replayed);
  if (!verdict.ok) {
    if (verdict.picture) WritePng(*verdict.picture, out_ + "/recording-final-diff.png");
    return Fail(last, verdict.detail + "; captured | headless | difference in " + out_ + "/recording-final-diff.png");
  }
  report_.Pass(last, "the game-over screen, pixel for pixel");
  return true;
}

// The same recording played back in a window of its own, at the pace it was played: it must end
// by itself on the game-over screen, no sooner than its last key was typed.
bool ComputerGame::ReplayInWindow(XSession& x) {
  const std::string check = "the recording played back in the window";
  const std::string& recording = recording_;
  const auto over = ReadPng(out_ + "/window/game-over.png");
  if (!over) return Fail(check, "no game-over frame of the window");
  const std::string text = ReadTextFile(recording);
  const std::size_t lastKey = text.rfind("\nkey ");
  if (lastKey == std::string::npos) return Fail(check, "the recording has no keys");
  std::istringstream fields(text.substr(lastKey + 5));
  std::string step, ms;
  fields >> step >> ms;
  const double lastKeyMs = std::stod(ms);
  GameWindow replay(x, {arguments_.One("game"), "--replay", recording}, {"SDL_AUDIODRIVER=dummy"},
                    out_ + "/window-replay.log");
  std::string why;
  if (!replay.Appear(kAppearMs, why)) return Fail(check, "no window: " + why);
  WaitOptions wait;
  wait.timeoutMs = static_cast<int>(lastKeyMs) + kTurnMs;
  wait.stable = false;  // the replay's Esc follows the game-over screen as soon as it was typed
  const FrameWait seen = replay.WaitForFrame(*over, wait);
  if (!seen.ok) {
    if (seen.frame) WritePng(*seen.frame, out_ + "/window-replay-last.png");
    return Fail(check, "the game-over screen never showed: " + seen.why);
  }
  const auto code = replay.Game().Wait(kTurnMs);
  if (!code || *code != 0) {
    return Fail(check, code ? "exit code " + std::to_string(*code) + ": " + ReadTextFile(out_ + "/window-replay.log")
                            : std::string("it did not end"));
  }
  const double tookMs = std::chrono::duration<double, std::milli>(replay.Game().EndedAt() - replay.Game().StartedAt()).count();
  if (tookMs < lastKeyMs) {
    return Fail(check, "it ended after " + std::to_string(static_cast<int>(tookMs)) + " ms, before the last key's " +
                           std::to_string(static_cast<int>(lastKeyMs)) + " ms");
  }
  report_.Pass(check, "the game-over screen and exit code 0 after " + std::to_string(static_cast<int>(tookMs)) +
                          " ms; the last key was typed at " + std::to_string(static_cast<int>(lastKeyMs)) + " ms");
  return true;
}

}  // namespace

int ComputerCommand(const Arguments& arguments) {
  Report report(arguments.One("lane"));
  return ComputerGame(arguments, report).Run();
}

}  // namespace e2e
