// korvanel-e2e computer: a human-by-computer game played to its end in the real window, the way a
// person plays it: look at the board, type a line. The computer's lines are random (its generator
// follows the time of day), so no script can know the frames in advance. Instead every line the
// computer drew is read off the window at each of our turns, and afterwards the whole game is
// replayed on the headless runner as a human-by-human game between "computer" and us, in which
// player 1 types the computer's lines. Player 1's prompts are erased before each of ours, so the
// frames at our turns, and the game-over screen, must be the real window's, pixel for pixel.
//
// With --record FILE the game also records itself, and the recording is replayed headless: every
// frame hash must hold, the replay's last frame must be the window's game-over screen, and its
// tone log goes to FILE.tones for the sound command to compare with what was heard.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/board.h"
#include "tests/e2e/commands.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/key_names.h"
#include "tests/e2e/report.h"
#include "tests/e2e/scenario_runner.h"
#include "tests/e2e/text_file.h"

namespace e2e {

namespace {

constexpr int kTurnMs = 30000;   // the computer's longest thinking is well under a second
constexpr int kAnswerMs = 5000;  // for the game to take our keys
// Where a human's turn shows: the prompt area ("Enter first spot:", "Letter:") and the turn
// figure with raised arms (player 2 to move), the name above it left out.
constexpr Region kPromptArea{390, 90, 530, 200};
constexpr Region kTurnFigure{460, 270, 540, 405};
// The game-over panel: pattern 9 in blue on the black screen.
constexpr Region kGameOverPanel{161, 141, 479, 309};
constexpr Pixel kBlue{0x00, 0x00, 0xAA};

bool GameOver(const Image& frame) {
  if (frame.At(0, 0) != Pixel{}) return false;
  int blue = 0, all = 0;
  for (int y = kGameOverPanel.y1; y <= kGameOverPanel.y2; ++y) {
    for (int x = kGameOverPanel.x1; x <= kGameOverPanel.x2; ++x, ++all) blue += frame.At(x, y) == kBlue;
  }
  return blue * 10 >= all * 3;
}

class ComputerGame {
 public:
  ComputerGame(const Arguments& arguments, Report& report)
      : arguments_(arguments),
        report_(report),
        out_(arguments.One("out")),
        size_(std::stoi(arguments.Or("size", "7"))) {}

  int Run();

 private:
  bool Play(GameWindow& game, const Image& reference);
  bool Replay();
  bool ReplayRecording();
  bool ReplayInWindow(XSession& x);
  // Whether the window's frame `name` is the replay's.
  bool Matches(const std::string& name, const std::string& check);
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
  std::ostringstream replay_;       // the moves and shots after the replay's setup
  std::vector<std::string> shots_;  // frames of the real window, in out_/window
  std::string gameCheck_ = "a whole game against the computer, read from the window";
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
  std::vector<std::string> argv{arguments_.One("game")};
  const std::string recording = arguments_.Or("record", "");
  if (!recording.empty()) argv.insert(argv.end(), {"--record", recording});
  GameWindow game(x, argv, arguments_.All("env"), out_ + "/game.log");
  std::string why;
  if (!game.Appear(kAppearMs, why)) return Stop("window shows", why);
  if (!StepRunner(game, options, report_).Run(steps)) return 1;

  if (!Play(game, *reference) || !Replay()) return 1;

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
  if (!recording.empty() && (!ReplayRecording() || !ReplayInWindow(x))) return 1;
  return report_.Failures() == 0 ? 0 : 1;
}

bool ComputerGame::Play(GameWindow& game, const Image& reference) {
  const auto ourTurn = [&](const Image& frame) {
    return Compare(frame, reference, kPromptArea).count == 0 && Compare(frame, reference, kTurnFigure).count == 0;
  };
  Board known(size_);
  int turn = 0;
  for (;;) {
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
    std::set<Line> fresh;
    const bool over = GameOver(frame);
    if (over) {
      for (const Line& line : known.AllLines()) {
        if (!known.IsDrawn(line)) fresh.insert(line);
      }
    } else {
      const Board seenBoard = Board::Read(frame, size_);
      for (const Line& line : known.Drawn()) {
        if (!seenBoard.IsDrawn(line)) return Fail(gameCheck_, "line " + Keys(line) + " is no longer on the board");
      }
      for (const Line& line : seenBoard.Drawn()) {
        if (!known.IsDrawn(line)) fresh.insert(line);
      }
    }
    const auto order = TurnOrder(known, fresh, over);
    if (!order) {
      Save(frame, "impossible-turn");
      return Fail(gameCheck_, "the " + std::to_string(fresh.size()) + " lines the computer drew after turn " +
                                  std::to_string(turn) + " cannot be one turn of the game");
    }
    for (const Line& line : *order) {
      replay_ << "key " << Keys(line) << "   # the computer\n";
      known.Draw(line);
    }
    const std::string name = over ? "game-over" : "turn-" + std::to_string(++turn);
    Save(frame, name);
    shots_.push_back(name);
    replay_ << "shot " << name << "\n";
    if (over) return true;

    const auto line = known.Choose();
    if (!line) return Fail(gameCheck_, "no line left to play, yet no game-over screen");
    std::vector<platform::headless::ScriptKey> keys;
    for (const char c : Keys(*line)) keys.push_back({{static_cast<std::uint8_t>(c), 0}, false});
    if (!game.Type(*XKeyNames(keys))) return Fail(gameCheck_, "xdotool could not type " + Keys(*line));
    replay_ << "key " << Keys(*line) << "\n";
    known.Draw(*line);
    // Our keys change the prompt at once; wait for that before looking for the next turn.
    WaitOptions answer;
    answer.timeoutMs = kAnswerMs;
    answer.stable = false;
    if (!game.WaitFor([&](const Image& f) { return !ourTurn(f); }, answer).ok) {
      return Fail(gameCheck_, "the game did not take the keys " + Keys(*line) + " of turn " + std::to_string(turn));
    }
  }
}

bool ComputerGame::Replay() {
  const std::string script = out_ + "/replay.keys";
  {
    std::ofstream out(script);
    out << "# The game just played in the window, replayed between two humans: player 1 types the\n"
           "# computer's lines.\n"
        << ReadTextFile(arguments_.One("replay-setup")) << replay_.str() << "key <Esc>\n";
  }
  if (!RunHeadless(arguments_.One("headless"), script, out_ + "/replay", report_)) return false;
  // Our turns first, then the game-over screen, each its own check.
  int compared = 0;
  for (const std::string& name : shots_) {
    if (name == "game-over") continue;
    if (!Matches(name, gameCheck_)) return false;
    ++compared;
  }
  report_.Pass(gameCheck_, std::to_string(compared) + " turns of ours, each frame as in the headless replay");
  const std::string over = "game-over screen after the computer game";
  if (!Matches("game-over", over)) return false;
  report_.Pass(over, "as in the replay");
  return true;
}

bool ComputerGame::ReplayRecording() {
  const std::string recording = arguments_.One("record");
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
  const Difference difference = Compare(*window, *replayed);
  if (difference.count != 0) {
    WritePng(DifferencePicture(*window, *replayed), out_ + "/recording-final-diff.png");
    return Fail(last, std::to_string(difference.count) + " pixels differ (" + out_ + "/recording-final-diff.png)");
  }
  report_.Pass(last, "the game-over screen, pixel for pixel");
  return true;
}

// The same recording played back in a window of its own, at the pace it was played: it must end
// by itself on the game-over screen, no sooner than its last key was typed.
bool ComputerGame::ReplayInWindow(XSession& x) {
  const std::string check = "the recording played back in the window";
  const std::string recording = arguments_.One("record");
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

bool ComputerGame::Matches(const std::string& name, const std::string& check) {
  const auto real = ReadPng(out_ + "/window/" + name + ".png");
  const auto expected = ReadPng(out_ + "/replay/expected/" + name + ".png");
  if (!real || !expected) return Fail(check, "frame " + name + " is missing");
  const Difference difference = Compare(*real, *expected);
  if (difference.count == 0) return true;
  WritePng(DifferencePicture(*real, *expected), out_ + "/" + name + "-diff.png");
  return Fail(check, "frame " + name + ": " + std::to_string(difference.count) + " pixels differ, the first at (" +
                         std::to_string(difference.firstX) + ", " + std::to_string(difference.firstY) +
                         "); window | headless | difference in " + out_ + "/" + name + "-diff.png");
}
}  // namespace

int ComputerCommand(const Arguments& arguments) {
  Report report(arguments.One("lane"));
  return ComputerGame(arguments, report).Run();
}

}  // namespace e2e
