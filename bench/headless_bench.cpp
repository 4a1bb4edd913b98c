// Wall time of whole scripted 9 × 9 games on the headless backend: the game alone in-process, and
// the runner's full job (script file read, game run, final PNG and tone log written). Prints the
// median and the slowest of many runs, in ms. Goal: a human-by-human game within 50 ms. Last, the
// parse of a script of 100,000 shots (goal: well under a second; 20 s when the check was quadratic).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/main_loop.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/headless/runner.h"
#include "platform/headless/script.h"

namespace {

constexpr int kRepetitions = 30;

std::string LineKeys(char letter1, int number1, char letter2, int number2) {
  return "key " + std::string(1, letter1) + std::to_string(number1) + letter2 + std::to_string(number2) + "\n";
}

// Every line of the 9 × 9 board, rows of horizontal lines first, then the columns of vertical ones.
std::string AllLines() {
  std::string keys;
  for (int n = 1; n <= 9; ++n) {
    for (char l = 'A'; l < 'I'; ++l) keys += LineKeys(l, n, static_cast<char>(l + 1), n);
  }
  for (char l = 'A'; l <= 'I'; ++l) {
    for (int n = 1; n < 9; ++n) keys += LineKeys(l, n, l, n + 1);
  }
  return keys;
}

// Welcome screen, blue on magenta, the type of play, names, 9 × 9; every line; Esc at game over.
// Against the computer some lines are refused as drawn already; the keys left over after the last
// box are ignored by the game-over screen until its Esc.
std::string GameScript(char gameType) {
  std::string script = "key 1\nkey 1\nkey " + std::string(1, gameType) + "\n";
  script += gameType == '1' ? "key Ann<Enter>\nkey Bob<Enter>\n" : "key Bob<Enter>\n";
  script += "key 3\n" + AllLines() + "key <Esc>\n";
  return script;
}

struct Figures {
  double medianMs;
  double maxMs;
  int exitCode;
};

Figures Time(const std::function<int()>& run) {
  std::vector<double> ms;
  int exitCode = 0;
  for (int i = 0; i < kRepetitions; ++i) {
    ResetGameState();
    const auto start = std::chrono::steady_clock::now();
    exitCode = run();
    const auto end = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back(), exitCode};
}

void Report(const char* what, const Figures& f) {
  std::printf("%-58s median %7.2f ms  max %7.2f ms  (exit %d, %d runs)\n", what, f.medianMs, f.maxMs, f.exitCode,
              kRepetitions);
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / "korvanel-headless-bench";
  std::filesystem::create_directories(dir);
  for (const char gameType : {'1', '2'}) {
    const std::string script = GameScript(gameType);
    const std::string scriptPath = (dir / ("game" + std::string(1, gameType) + ".txt")).string();
    std::ofstream(scriptPath) << script;
    const bool human = gameType == '1';

    Report(human ? "9 x 9 human by human, Run in-process" : "9 x 9 human by computer, Run in-process",
           Time([&] { return platform::headless::Run(script, RunGame).exitCode; }));

    const std::vector<std::string> args{scriptPath, "--final", (dir / "final.png").string(), "--tones",
                                        (dir / "tones.txt").string()};
    std::istringstream noInput;
    std::ostringstream messages;
    Report(human ? "9 x 9 human by human, runner with final PNG and tone log"
                 : "9 x 9 human by computer, runner with final PNG and tone log",
           Time([&] { return platform::headless::RunnerMain(args, RunGame, noInput, messages); }));
  }
  // A script of 100,000 shots, parsed: every name is checked against those before it.
  std::string shots;
  for (int i = 0; i < 100'000; ++i) shots += "shot s" + std::to_string(i) + "\n";
  Report("parse of a script of 100,000 shots", Time([&] {
           return static_cast<int>(platform::headless::ParseScript(shots).size() == 100'000 ? 0 : 1);
         }));
  return 0;
}
