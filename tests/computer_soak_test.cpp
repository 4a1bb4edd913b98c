// Many whole human-by-computer games through the real main loop on the headless runner, on all
// three board sizes, the human playing random legal lines. Every move is watched just before it is
// recorded: the line is undrawn and between neighbours, the computer's line closes a box when one
// can be closed and is otherwise safe when a safe line is left, and the mover and the scores are
// those that the boxes closed so far give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "board_lines.h"
#include "game/main_loop.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "tests/fuzz/hang_watchdog.h"
#include "tests/fuzz/watched_run.h"

namespace {

using namespace board_lines;

int LinesOf(int size) { return 2 * size * (size - 1); }

std::string SizeKey(int size) { return size == 5 ? "1" : size == 7 ? "2" : "3"; }

// The human tries every line of the board in a random order, each with its spots in a random
// order; a line drawn meanwhile is refused, and the refusal's flash ends with the next attempt.
// So each of his moves is the next undrawn line of his order: a uniformly random legal line.
// Attempts left over when the game ends are typed at the game-over screen, which ignores them.
std::string GameScript(int size, std::mt19937& rng, bool first) {
  std::uniform_int_distribution<int> colour(1, 4);
  std::string script;
  // The welcome screen's key is the setup screen's first key, the background colour.
  script += "key " + std::to_string(colour(rng)) + "\n";
  script += "key " + std::to_string(colour(rng)) + "\n";
  script += "key 2\n";
  script += first ? "key Human<Enter>\n" : "key \"Ann Other\"<Enter>\n";
  script += "key " + SizeKey(size) + "\n";
  std::vector<Line> attempts = AllLines(size, true, true);
  std::shuffle(attempts.begin(), attempts.end(), rng);
  for (Line& l : attempts) {
    if (rng() % 2) std::swap(l.first, l.second);
    script += "key " + SpotName(l.first) + SpotName(l.second) + "\n";
  }
  return script;
}

// What the observer saw of one run, and what went wrong.
struct Watch {
  std::vector<int> sizes;  // per game, from the board the moves were played on
  std::vector<int> moves;  // per game
  std::array<int, 3> tally{};
  int mover = 1;
  std::vector<std::string> faults;

  void Fault(const std::string& what) {
    if (faults.size() < 10) faults.push_back("game " + std::to_string(sizes.size()) + ", move " +
                                             std::to_string(moves.empty() ? 0 : moves.back() + 1) + ": " + what);
  }

  void SeeMove() {
    const GameState& s = State();
    const int size = s.BoardSize;
    int drawn = 0;
    for (const Line& l : AllLines(size, true, true)) drawn += Cell(s, l.first, l.second);
    if (drawn == 0) {  // a new game
      if (!sizes.empty() && tally[1] + tally[2] != (sizes.back() - 1) * (sizes.back() - 1))
        Fault("the game before ended with boxes open");
      sizes.push_back(size);
      moves.push_back(0);
      tally = {};
      mover = 1;
    }
    if (s.CurrentPlayer != mover) Fault("player " + std::to_string(s.CurrentPlayer) + " moves");
    if (s.PlayerTally[1] != tally[1] || s.PlayerTally[2] != tally[2]) Fault("scores differ from the boxes");

    const Line line{s.FirstSpot, s.SecondSpot};
    const std::string name = LineName(line.first, line.second, size);
    if (!OnBoard(line.first, size) || !OnBoard(line.second, size) || !AreNeighbours(line.first, line.second)) {
      Fault(name);
      return;
    }
    if (Cell(s, line.first, line.second) != 0) Fault(name + " is drawn already");
    if (mover == 1) {
      const auto any = [](const Line&) { return true; };
      const auto closing = UndrawnLines(s, [&](const Line& l) { return Closes(s, l); });
      const auto safe = UndrawnLines(s, [&](const Line& l) { return IsSafe(s, l); });
      if (UndrawnLines(s, any).empty()) Fault("the computer was asked to move on a full board");
      if (!closing.empty() && !closing.count(name)) Fault("the computer left every box: " + name);
      if (closing.empty() && !safe.empty() && !safe.count(name)) Fault("the computer gave a box away: " + name);
    }

    const auto counts = OtherSidesOfBoxesBeside(s, line);
    const int closed = static_cast<int>(std::count(counts.begin(), counts.end(), 3));
    tally[static_cast<std::size_t>(mover)] += closed;
    if (closed == 0) mover = 3 - mover;
    ++moves.back();
  }
};

struct SoakRun {
  unsigned seed;
  platform::TimeOfDay start;
  std::vector<int> sizes;
};

const SoakRun kRuns[] = {
    {1, {8, 15, 0, 0}, {5, 7, 9, 5, 7, 9, 5, 9, 7, 5, 9, 7}},
    {2, {12, 0, 59, 99}, {9, 7, 5, 9, 7, 5, 7, 5, 9, 9, 5, 7}},
    {3, {23, 59, 50, 0}, {7, 5, 9, 5, 7, 9, 9, 5, 7, 5, 7, 9}},  // the time of day passes midnight
    {4, {0, 0, 0, 0}, {5, 5, 5, 5, 7, 7, 7, 7, 9, 9, 9, 9}},
    {5, {17, 42, 3, 7}, {9, 5, 7, 9, 5, 7, 9, 5, 7, 9, 5, 7}},
    {6, {6, 6, 6, 6}, {7, 9, 5, 7, 9, 5, 7, 9, 5, 7, 9, 5}},
};

TEST(ComputerSoak, WholeGamesAgainstRandomHumans) {
  for (const SoakRun& run : kRuns) {
    SCOPED_TRACE("run " + std::to_string(run.seed));
    std::mt19937 rng(run.seed);
    std::string script;
    for (std::size_t g = 0; g < run.sizes.size(); ++g) {
      if (g > 0) script += "key <Enter>\n";  // a new game from the game-over screen
      script += GameScript(run.sizes[g], rng, g == 0);
    }
    script += "key <Esc>\n";

    Watch watch;
    ResetGameState();
    // The virtual time limit below cannot stop a computer caught in a loop that never reads the
    // clock; the watchdog can.
    reliability::HangWatchdog watchdog(reliability::kHangLimit, "ComputerSoak run " + std::to_string(run.seed));
    SetMoveObserver([&] {
      watch.SeeMove();
      watchdog.Note("in game " + std::to_string(watch.sizes.size()) + " after move " +
                    std::to_string(watch.moves.back()) + ", on this board:\n" + reliability::BoardPicture(State()));
    });
    platform::headless::Options options;
    options.startTime = run.start;
    options.timeLimitMs = 24ULL * 3'600'000;  // a computer that never finds its line ends the run
    const auto result = platform::headless::Run(script, RunGame, options);
    SetMoveObserver(nullptr);
    std::printf("run %u: longest wall time between two lines %lld ms\n", run.seed,
                static_cast<long long>(watchdog.LongestGap().count()));

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.commandsLeft, 0u);
    for (const std::string& fault : watch.faults) ADD_FAILURE() << fault;
    EXPECT_EQ(watch.sizes, run.sizes);
    ASSERT_EQ(watch.moves.size(), run.sizes.size());
    for (std::size_t g = 0; g < run.sizes.size(); ++g) {
      EXPECT_EQ(watch.moves[g], LinesOf(run.sizes[g])) << "game " << g + 1 << ": every line once";
    }
    // The last game's final scores are still in the state: the observer's count and the main
    // loop's agree, and every box is taken.
    const GameState& s = State();
    const int boxes = (run.sizes.back() - 1) * (run.sizes.back() - 1);
    EXPECT_EQ(s.PlayerTally[1], watch.tally[1]);
    EXPECT_EQ(s.PlayerTally[2], watch.tally[2]);
    EXPECT_EQ(s.PlayerTally[1] + s.PlayerTally[2], boxes);
  }
}

}  // namespace
