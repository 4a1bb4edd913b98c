// korvanel-soak: thousands of complete games on the headless backend, over every board size and both
// types of play, from random key streams with garbage keys, refused lines and keys typed ahead.
// Every line and every run's end is checked by the GameWatch; human-by-human games must also play
// exactly the lines the stream was written to play. Prints the figures at the end; exit code 1
// after any fault.
//
//   korvanel-soak [--games N] [--seed S] [--jobs J] [--plant-leak]
//
// --plant-leak is for the soak's own test: each job loses one allocation, which the sanitizer
// build's leak check must report.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fuzz/watched_run.h"
#include "tests/soak/game_script.h"

namespace {

constexpr int kSizes[] = {5, 7, 9};

struct Figures {
  long runs = 0;
  long games = 0;
  long lines = 0;
  long garbageKeys = 0;
  long refusedLines = 0;
  long droppedBursts = 0;
  long failedRuns = 0;
  double virtualSeconds = 0;
  long gamesBySizeAndType[3][2] = {};

  void Add(const Figures& o) {
    runs += o.runs;
    games += o.games;
    lines += o.lines;
    garbageKeys += o.garbageKeys;
    refusedLines += o.refusedLines;
    droppedBursts += o.droppedBursts;
    failedRuns += o.failedRuns;
    virtualSeconds += o.virtualSeconds;
    for (int s = 0; s < 3; ++s)
      for (int t = 0; t < 2; ++t) gamesBySizeAndType[s][t] += o.gamesBySizeAndType[s][t];
  }
};

struct Settings {
  long games = 10000;
  std::uint64_t seed = 1;
  int jobs = 1;
  bool plantLeak = false;
};

// Written and then forgotten, so that nothing refers to the allocation any more.
int* volatile plantedLeak = nullptr;

// The games of the whole soak in order, each size with each type of play in turn, cut into runs of
// one to four games; run r takes its own random stream, so the split over jobs changes nothing.
std::vector<std::vector<soak::GamePlan>> PlanRuns(const Settings& settings) {
  std::mt19937_64 rng(settings.seed);
  std::vector<std::vector<soak::GamePlan>> runs;
  for (long g = 0; g < settings.games;) {
    const long n = std::min<long>(settings.games - g, 1 + static_cast<long>(rng() % 4));
    std::vector<soak::GamePlan> run;
    for (long i = 0; i < n; ++i, ++g) {
      soak::GamePlan game;
      game.size = kSizes[g % 3];
      game.type = (g / 3) % 2 == 0 ? '1' : '2';
      run.push_back(game);
    }
    runs.push_back(run);
  }
  return runs;
}

platform::headless::Options RunOptions(std::mt19937_64& rng) {
  platform::headless::Options options;
  // Now and then just before midnight, so the time of day wraps during the run.
  if (rng() % 8 == 0) {
    options.startTime = {23, 59, static_cast<int>(rng() % 60), static_cast<int>(rng() % 100)};
  } else {
    options.startTime = {static_cast<int>(rng() % 24), static_cast<int>(rng() % 60), static_cast<int>(rng() % 60),
                         static_cast<int>(rng() % 100)};
  }
  options.timeLimitMs = 6ULL * 60 * 60 * 1000;  // far beyond any of these runs: reaching it is a hang
  return options;
}

std::string Start(const platform::TimeOfDay& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds, t.hundredths);
  return text;
}

// The run's faults: the watch's, and any difference from what the plan says must happen.
std::vector<std::string> Check(const soak::RunPlan& plan, const reliability::WatchedRun& run) {
  std::vector<std::string> faults = run.watch.Faults();
  if (run.result.exitCode != plan.exitCode) {
    faults.push_back("exit code " + std::to_string(run.result.exitCode) + ", " + std::to_string(plan.exitCode) +
                     " expected");
  }
  const auto games = static_cast<int>(plan.games.size());
  if (run.watch.GamesStarted() != games || run.watch.GamesCompleted() != games) {
    faults.push_back(std::to_string(run.watch.GamesCompleted()) + " of " + std::to_string(run.watch.GamesStarted()) +
                     " games completed, " + std::to_string(games) + " planned");
    return faults;
  }
  for (int g = 0; g < games; ++g) {
    const soak::GamePlan& game = plan.games[static_cast<std::size_t>(g)];
    const std::vector<std::string>& lines = run.watch.LinesByGame()[static_cast<std::size_t>(g)];
    const auto all = static_cast<std::size_t>(2 * game.size * (game.size - 1));
    if (lines.size() != all) {
      faults.push_back("game " + std::to_string(g + 1) + ": " + std::to_string(lines.size()) + " lines, " +
                       std::to_string(all) + " expected");
    } else if (game.type == '1' && lines != game.lines) {
      const auto at = std::mismatch(lines.begin(), lines.end(), game.lines.begin()).first - lines.begin();
      faults.push_back("game " + std::to_string(g + 1) + ", line " + std::to_string(at + 1) + ": " +
                       lines[static_cast<std::size_t>(at)] + " played, " + game.lines[static_cast<std::size_t>(at)] +
                       " typed");
    }
  }
  return faults;
}

Figures Soak(const Settings& settings, int job) {
  if (settings.plantLeak) {
    plantedLeak = new int[256];
    plantedLeak = nullptr;
  }
  Figures figures;
  const auto runs = PlanRuns(settings);
  bool shown = false;
  for (std::size_t r = static_cast<std::size_t>(job); r < runs.size(); r += static_cast<std::size_t>(settings.jobs)) {
    std::mt19937_64 rng(settings.seed * 1'000'003ULL + r);
    const platform::headless::Options options = RunOptions(rng);
    const soak::RunPlan plan = soak::MakeRun(rng, runs[r]);
    reliability::WatchedRun run;
    try {
      run = reliability::RunWatched(plan.script, options,
                                    "korvanel-soak --seed " + std::to_string(settings.seed) + ", run " +
                                        std::to_string(r) + ", start " + Start(options.startTime));
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "korvanel-soak: run %zu: the script does not parse: %s\n", r, e.what());
      ++figures.failedRuns;
      continue;
    }
    const std::vector<std::string> faults = Check(plan, run);
    ++figures.runs;
    figures.games += run.watch.GamesCompleted();
    figures.lines += run.watch.LinesSeen();
    figures.garbageKeys += plan.garbageKeys;
    figures.refusedLines += plan.refusedLines;
    figures.droppedBursts += plan.droppedBursts;
    figures.virtualSeconds += static_cast<double>(run.result.endMicros) / 1e6;
    for (const soak::GamePlan& game : plan.games) {
      ++figures.gamesBySizeAndType[(game.size - 5) / 2][game.type - '1'];
    }
    if (faults.empty()) continue;
    ++figures.failedRuns;
    std::fprintf(stderr, "korvanel-soak: run %zu (seed %llu, start %s) failed:\n", r,
                 static_cast<unsigned long long>(settings.seed), Start(options.startTime).c_str());
    for (const std::string& fault : faults) std::fprintf(stderr, "  %s\n", fault.c_str());
    if (!shown) {
      std::fprintf(stderr, "its key script (korvanel-headless - --start %s):\n%s", Start(options.startTime).c_str(),
                   plan.script.c_str());
      shown = true;
    }
  }
  return figures;
}

// The jobs run as child processes (the game and its platform are single-threaded by design) and
// hand their figures back through a pipe. A job ends through exit, not _exit, so that the
// sanitizer build's leak check, which runs at exit, looks at its games too; a leak it reports
// ends the job with a non-zero code. Output is flushed before the fork, so no job writes the
// parent's again.
Figures SoakInJobs(const Settings& settings) {
  if (settings.jobs == 1) return Soak(settings, 0);
  std::fflush(nullptr);
  std::vector<std::pair<pid_t, int>> children;
  for (int job = 0; job < settings.jobs; ++job) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      close(fds[0]);
      const Figures figures = Soak(settings, job);
      const bool written = write(fds[1], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
      close(fds[1]);
      std::exit(written ? 0 : 1);
    }
    close(fds[1]);
    children.emplace_back(pid, fds[0]);
  }
  Figures total;
  for (const auto& [pid, fd] : children) {
    Figures figures;
    const bool read_ = read(fd, &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!read_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "korvanel-soak: a job died (status %d)\n", status);
      ++total.failedRuns;
      continue;
    }
    total.Add(figures);
  }
  return total;
}

Settings Parse(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--plant-leak") {
      settings.plantLeak = true;
      continue;
    }
    if (i + 1 == argc) throw std::invalid_argument(arg + " wants a value");
    const std::string value = argv[++i];
    if (arg == "--games") {
      settings.games = std::stol(value);
    } else if (arg == "--seed") {
      settings.seed = std::stoull(value);
    } else if (arg == "--jobs") {
      settings.jobs = std::stoi(value);
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  if (settings.games < 1 || settings.jobs < 1) throw std::invalid_argument("--games and --jobs want 1 or more");
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  try {
    settings = Parse(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvanel-soak: %s\nusage: korvanel-soak [--games N] [--seed S] [--jobs J]\n", e.what());
    return 64;
  }
  const auto started = std::chrono::steady_clock::now();
  const Figures f = SoakInJobs(settings);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("soak: %ld games in %ld runs, %ld lines played, %.1f s (%d job(s)), %.0f games/s\n", f.games, f.runs,
              f.lines, seconds, settings.jobs, static_cast<double>(f.games) / seconds);
  std::printf("      %ld garbage keys, %ld refused lines, %ld bursts over the typeahead buffer\n", f.garbageKeys,
              f.refusedLines, f.droppedBursts);
  std::printf("      %.1f hours of virtual time; games by size (5, 7, 9): human by human %ld %ld %ld, "
              "human by computer %ld %ld %ld\n",
              f.virtualSeconds / 3600, f.gamesBySizeAndType[0][0], f.gamesBySizeAndType[1][0],
              f.gamesBySizeAndType[2][0], f.gamesBySizeAndType[0][1], f.gamesBySizeAndType[1][1],
              f.gamesBySizeAndType[2][1]);
  if (f.failedRuns != 0 || f.games != settings.games) {
    std::printf("soak: FAILED: %ld run(s) with faults, %ld of %ld games completed\n", f.failedRuns, f.games,
                settings.games);
    return 1;
  }
  std::printf("soak: passed\n");
  return 0;
}
