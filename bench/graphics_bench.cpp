// Speed of the graphics primitives on the whole screen: FloodFill, Bar and Circle, timed with a
// steady clock over many repetitions. Prints the median and the slowest run of each, in µs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/services.h"

namespace {

// Drawing needs a display that opened and nothing else.
class NullBackend : public platform::Backend {
 public:
  bool OpenDisplay() override { return true; }
  std::uint64_t NowMicros() override { return 0; }
  platform::TimeOfDay ReadTimeOfDay() override { return {}; }
  void Sleep(int) override {}
  void Poll() override {}
  void WaitForKey() override {}
  void SetSpeaker(std::uint32_t) override {}
  [[noreturn]] void Exit(int code) override { std::exit(code); }
};

struct Figures {
  double medianMicros;
  double maxMicros;
};

// Times `run` `repetitions` times, calling `prepare` (untimed) before each.
Figures Time(int repetitions, const std::function<void()>& prepare, const std::function<void(int)>& run) {
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(repetitions));
  for (int i = 0; i < repetitions; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run(i);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros.back()};
}

void Report(const char* what, int repetitions, Figures f) {
  std::printf("%-52s %6d runs  median %9.1f us  max %9.1f us\n", what, repetitions, f.medianMicros, f.maxMicros);
}

std::int16_t driver = 0;
std::int16_t mode = 0;

void FreshScreen() { InitGraph(driver, mode, ""); }

// Vertical walls two pixels apart with their gap alternately at the top and the bottom: one long
// serpentine area of 320 corridors, the most spans and seeds a screen can give a fill.
void DrawSerpentine() {
  FreshScreen();
  SetColor(15);
  for (int x = 1; x < platform::kScreenWidth; x += 2) {
    if ((x / 2) % 2 == 0) {
      Line(x, 1, x, platform::kScreenHeight - 1);
    } else {
      Line(x, 0, x, platform::kScreenHeight - 2);
    }
  }
}

}  // namespace

int main() {
  NullBackend backend;
  platform::InstallBackend(&backend);
  platform::ResetServices();
  FreshScreen();
  constexpr int kRuns = 2000;

  // The border colour 14 appears nowhere, so every fill covers the whole screen.
  Report("FloodFill whole screen, solid", kRuns, Time(kRuns, [] {}, [](int i) {
           SetFillStyle(SolidFill, 1 + i % 2);
           FloodFill(320, 240, 14);
         }));
  Report("FloodFill whole screen, pattern 11", kRuns, Time(kRuns, [] {}, [](int i) {
           SetFillStyle(CloseDotFill, 1 + i % 2);
           FloodFill(320, 240, 14);
         }));
  Report("FloodFill serpentine of 320 corridors", 200, Time(200, DrawSerpentine, [](int) {
           SetFillStyle(SolidFill, 2);
           FloodFill(0, 0, 15);
         }));
  Report("FloodFill spot disc of radius 2 (board screen)", kRuns, Time(kRuns, [] {
           FreshScreen();
           Circle(200, 240, 2);
         }, [](int) {
           SetFillStyle(SolidFill, 15);
           FloodFill(200, 240, 15);
         }));
  Report("Bar whole screen, solid", kRuns, Time(kRuns, [] {}, [](int i) {
           SetFillStyle(SolidFill, 1 + i % 2);
           Bar(0, 0, 639, 479);
         }));
  Report("Bar whole screen, pattern 9", kRuns, Time(kRuns, [] {}, [](int i) {
           SetFillStyle(InterleaveFill, 1 + i % 2);
           Bar(0, 0, 639, 479);
         }));
  Report("Circle radius 239 (fits the screen)", kRuns, Time(kRuns, [] {}, [](int i) {
           SetColor(1 + i % 15);
           Circle(320, 240, 239);
         }));
  Report("Arc radius 239, 200 to 350 degrees", kRuns, Time(kRuns, [] {}, [](int i) {
           SetColor(1 + i % 15);
           Arc(320, 240, 200, 350, 239);
         }));
  Report("InitGraph (clear and defaults)", kRuns, Time(kRuns, [] {}, [](int) { FreshScreen(); }));
  return 0;
}
