// One scenario played twice: on the headless runner, which gives the expected frames, and on the
// real game in its window, whose frames must match them pixel for pixel at every shot.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/game_window.h"
#include "tests/judge/report.h"
#include "tests/judge/scenario.h"
#include "tests/judge/text_file.h"

namespace e2e {

using judge::ParseScenario;
using judge::ReadTextFile;
using judge::Report;
using judge::Step;

struct ScenarioOptions {
  std::string scriptPath;
  std::string gamePath;                  // build/korvanel
  std::string headlessPath;              // build/korvanel-headless
  std::string outDir;                    // expected frames, logs, and the pictures of any difference
  std::vector<std::string> environment;  // for the game: "NAME=value", "NAME=" to remove
  int shotTimeoutMs = 20000;
  int closeBoundMs = 500;  // how soon the game must end after its window is closed
  std::vector<std::string> wrapper;  // a command that runs the game (valgrind, strace ...), if any
  std::vector<std::string> gameArgs;  // the game's own arguments (--scale 1 ...)
  int appearTimeoutMs = 15000;       // how long the game may take to show its window
  int exitTimeoutMs = 10000;         // how long it may take to end when it should
};

void RunScenario(const ScenarioOptions& options, Report& report);

// Runs the headless runner on the scenario: its shots go to OUT/expected, its tone log to
// OUT/expected.tones. False, with a failure reported, when it does not end as a script should.
bool RunHeadless(const std::string& headlessPath, const std::string& scriptPath, const std::string& outDir,
                 Report& report);

// The steps of a scenario against a game that is already in its window. Reports each check as it
// ends. Stops after the last step, or at a "#@ play" step, which hands the running game to the
// caller; returns false when a step failed (the checks not reached are reported as failed).
class StepRunner {
 public:
  StepRunner(GameWindow& game, const ScenarioOptions& options, Report& report)
      : game_(game), options_(options), report_(report), start_(game.Game().StartedAt()), last_(start_) {}

  bool Run(const std::vector<Step>& steps);

 private:
  // Each returns false, with why_ set, when the step failed.
  bool Keys(const Step& step);
  bool Shot(const Step& step);
  bool Action(const Step& step);
  bool Exit(int expected);
  bool Close();
  bool LoseDisplay();
  bool WindowTo(const std::string& what, const std::function<bool(const WindowState&)>& accept);
  void WaitFor(const platform::headless::Timing& timing);
  void EndCheck();

  GameWindow& game_;
  const ScenarioOptions& options_;
  Report& report_;
  std::string check_ = "start";
  std::string checkDetail_;
  std::string why_;
  bool starsNext_ = false;
  int shotsInCheck_ = 0;
  Clock::time_point start_;
  Clock::time_point last_;  // when the previous command happened
  WindowState windowed_;    // the window's size before it went full screen
};

}  // namespace e2e
