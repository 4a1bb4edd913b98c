// The soak's key streams: random whole runs of the game (the welcome screen, then one game after
// another until Esc or Ctrl+Break) with garbage keys, refused lines and keys typed ahead, written
// as key scripts for the headless runner, with what each run must show.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace soak {

struct GamePlan {
  int size = 5;
  char type = '1';  // '1' human by human, '2' human by computer
  // Human by human: every line in the order it must be played. Empty against the computer, whose
  // lines are its own.
  std::vector<std::string> lines;
};

struct RunPlan {
  std::string script;
  std::vector<GamePlan> games;
  int exitCode = 0;  // 0 after Esc, 255 after Ctrl+Break
  // What the script types besides the lines that are played.
  long garbageKeys = 0;     // keys the prompts ignore or refuse
  long refusedLines = 0;    // attempts at a drawn line, or at two spots that are no line
  long droppedBursts = 0;   // key commands longer than the typeahead buffer
};

// One run of the given games, each board size and type of play as given.
RunPlan MakeRun(std::mt19937_64& rng, const std::vector<GamePlan>& games);

}  // namespace soak
