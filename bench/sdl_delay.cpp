// Benchmark: how far Delay(ms) overshoots its deadline in the real window, over many calls of 1 to
// 20 ms (goals: median < 0.5 ms, max < 2 ms), with an idle frame and with a frame drawn before
// every call (as the star field does, so that presents fall inside the waits). Run under a
// display, e.g. DISPLAY=:99 build/bench-sdl_delay [rounds].
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_backend.h"

namespace {

struct Worst {
  double overshoot = -1;
  int ms = 0;
  bool presented = false;
};

void Report(const char* what, std::vector<double> overshoot, std::uint64_t presents, const Worst& worst) {
  std::sort(overshoot.begin(), overshoot.end());
  const auto at = [&](double q) { return overshoot[static_cast<std::size_t>(q * static_cast<double>(overshoot.size() - 1))]; };
  std::printf("%-28s %5zu calls, %5llu presents: overshoot median %.3f ms, p99 %.3f ms, max %.3f ms, min %.3f ms\n",
              what, overshoot.size(), static_cast<unsigned long long>(presents), at(0.5), at(0.99), overshoot.back(),
              overshoot.front());
  std::printf("%-28s worst was a Delay(%d) %s a present\n", "", worst.ms, worst.presented ? "with" : "without");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 25;
  static platform::sdl::SdlBackend backend;
  platform::InstallBackend(&backend);
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  for (const bool drawing : {false, true}) {
    std::vector<double> overshoot;
    const std::uint64_t presentsBefore = backend.PresentCount();
    int dot = 0;
    Worst worst;
    for (int round = 0; round < rounds; ++round) {
      for (int ms = 1; ms <= 20; ++ms) {
        if (drawing) PutPixel(dot % 640, (dot / 640) % 480, 7 + dot % 8), ++dot;
        const std::uint64_t presents = backend.PresentCount();
        const std::uint64_t start = backend.NowMicros();
        Delay(ms);
        const std::uint64_t end = backend.NowMicros();
        overshoot.push_back((static_cast<double>(end - start) - ms * 1000.0) / 1000.0);
        if (overshoot.back() > worst.overshoot) worst = {overshoot.back(), ms, backend.PresentCount() != presents};
      }
    }
    Report(drawing ? "Delay(1..20), drawing:" : "Delay(1..20), idle frame:", overshoot,
           backend.PresentCount() - presentsBefore, worst);
  }
  Halt(0);
}
