// How long the computer takes over its moves on the 9 x 9 board on the real clock, and how much
// CPU it burns meanwhile: whole games against a random human, on the SDL backend's time of day.
//
//   bench-computer_bench [games per opponent] [seed]
//
// The safe-line loop only meets a new candidate when the time of day moves on to the next
// hundredth, so late moves with few safe lines left take visibly long; this shows how long, and
// whether the wait is spent off the CPU. Two human opponents: one who plays any line at random
// (the game is soon one of taking boxes), and a careful one who takes a box when he can and
// otherwise hands none over while he can, so that the safe lines run out slowly, as they do
// against a real player.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "computer/box_sides.h"
#include "computer/move.h"
#include "computer/safety.h"
#include "game/state.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kSize = 9;

enum Kind { kClosing, kSafe, kAnyLine, kKinds };
const char* const kKindNames[kKinds] = {"closing line", "random safe line", "last resort"};

struct Sample {
  double wallMs;
  double cpuMs;
};

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct LineRef {
  bool vertical;
  int letter;
  int number;  // the smaller end's
};

std::vector<LineRef> UndrawnLines(const GameState& s) {
  std::vector<LineRef> lines;
  for (int l = 0; l < kSize; ++l)
    for (int n = 1; n <= kSize; ++n) {
      if (n < kSize && s.VerticalLines[l][n] == 0) lines.push_back({true, l, n});
      if (l < kSize - 1 && s.HorizontalLines[l][n] == 0) lines.push_back({false, l, n});
    }
  return lines;
}

int BoxesClosedBy(const GameState& s, const LineRef& line) {
  const int a = line.vertical ? SidesLeftOfVertical(s, line.letter, line.number)
                              : SidesAboveHorizontal(s, line.letter, line.number);
  const int b = line.vertical ? SidesRightOfVertical(s, line.letter, line.number)
                              : SidesBelowHorizontal(s, line.letter, line.number);
  return (a == 3) + (b == 3);
}

// Which of its three rules the computer is about to follow.
bool IsSafe(const GameState& s, const LineRef& line) {
  const int a = line.vertical ? SidesLeftOfVertical(s, line.letter, line.number)
                              : SidesAboveHorizontal(s, line.letter, line.number);
  const int b = line.vertical ? SidesRightOfVertical(s, line.letter, line.number)
                              : SidesBelowHorizontal(s, line.letter, line.number);
  return a <= 1 && b <= 1;
}

enum class Human { kRandom, kCareful };

LineRef HumanLine(const GameState& s, Human human, std::mt19937& rng) {
  const auto lines = UndrawnLines(s);
  auto pick = [&](const std::vector<LineRef>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  if (human == Human::kCareful) {
    std::vector<LineRef> closing;
    std::vector<LineRef> safe;
    for (const LineRef& l : lines) {
      if (BoxesClosedBy(s, l) > 0) closing.push_back(l);
      if (IsSafe(s, l)) safe.push_back(l);
    }
    if (!closing.empty()) return pick(closing);
    if (!safe.empty()) return pick(safe);
  }
  return pick(lines);
}

Kind KindOfMove(const GameState& s) {
  for (const LineRef& l : UndrawnLines(s))
    if (BoxesClosedBy(s, l) > 0) return kClosing;
  const GameState saved = s;
  const bool safe = FindSafeVertical() || FindSafeHorizontal();
  State() = saved;
  return safe ? kSafe : kAnyLine;
}

LineRef Played(const GameState& s) {
  const Spot& a = s.FirstSpot;
  const Spot& b = s.SecondSpot;
  if (a.Letter == b.Letter) return {true, a.Letter, std::min(a.Number, b.Number)};
  return {false, std::min(a.Letter, b.Letter), a.Number};
}

void Record(GameState& s, const LineRef& l) {
  (l.vertical ? s.VerticalLines : s.HorizontalLines)[l.letter][l.number] = 1;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

void Report(const char* what, const std::vector<Sample>& samples) {
  std::vector<double> wall;
  double wallSum = 0;
  double cpuSum = 0;
  for (const Sample& s : samples) {
    wall.push_back(s.wallMs);
    wallSum += s.wallMs;
    cpuSum += s.cpuMs;
  }
  std::printf("  %-17s %5zu moves  median %8.3f ms  p90 %8.3f ms  max %8.3f ms  total %9.1f ms  CPU %7.1f ms",
              what, samples.size(), Percentile(wall, 0.5), Percentile(wall, 0.9),
              wall.empty() ? 0.0 : *std::max_element(wall.begin(), wall.end()), wallSum, cpuSum);
  // Below some milliseconds the CPU clock's granularity says nothing.
  if (wallSum >= 50) std::printf(" (%.1f%% of the wall time)", 100.0 * cpuSum / wallSum);
  std::printf("\n");
}

void PlayGames(int games, Human human, std::mt19937& rng) {
  std::vector<Sample> all;
  std::vector<Sample> byKind[kKinds];
  std::vector<double> perGame;
  int computerBoxes = 0;
  for (int g = 0; g < games; ++g) {
    ResetGameState();
    GameState& s = State();
    s.BoardSize = kSize;
    ClearLines(s.HorizontalLines, s.VerticalLines);
    int mover = 1;
    int boxesLeft = (kSize - 1) * (kSize - 1);
    double gameMs = 0;
    while (boxesLeft > 0) {
      LineRef line{};
      if (mover == 1) {
        const Kind kind = KindOfMove(s);
        const double cpu0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        ComputerMove();
        const auto t1 = std::chrono::steady_clock::now();
        const double cpu1 = CpuMs();
        const Sample sample{std::chrono::duration<double, std::milli>(t1 - t0).count(), cpu1 - cpu0};
        all.push_back(sample);
        byKind[kind].push_back(sample);
        gameMs += sample.wallMs;
        line = Played(s);
      } else {
        line = HumanLine(s, human, rng);
      }
      const int closed = BoxesClosedBy(s, line);
      Record(s, line);
      boxesLeft -= closed;
      if (mover == 1) computerBoxes += closed;
      if (closed == 0) mover = 3 - mover;
    }
    perGame.push_back(gameMs);
  }

  std::printf("%s human:\n", human == Human::kRandom ? "random" : "careful");
  Report("every move", all);
  for (int k = 0; k < kKinds; ++k) Report(kKindNames[k], byKind[k]);
  std::printf("computer's time per game: median %.1f ms, max %.1f ms; it took %d of %d boxes\n",
              Percentile(perGame, 0.5), perGame.empty() ? 0.0 : *std::max_element(perGame.begin(), perGame.end()),
              computerBoxes, games * (kSize - 1) * (kSize - 1));
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 5;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;

  // The real backend, so that its time of day (and what it does while a loop reads it) is measured.
  // Without a display it runs windowless, which leaves out only its event handling.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);  // unless the caller names a driver of his own
  setenv("SDL_AUDIODRIVER", "dummy", 0);      // the computer sounds nothing
  static platform::sdl::SdlBackend backend;
  platform::InstallBackend(&backend);
  const bool window = backend.OpenDisplay();
  std::printf("SDL backend, %s; %d games of 9 x 9 against each human (seed %u)\n",
              window ? "window open on the SDL video driver" : "no window (time of day only)", games, seed);

  std::mt19937 rng(seed);
  PlayGames(games, Human::kRandom, rng);
  PlayGames(games, Human::kCareful, rng);
  return 0;
}
