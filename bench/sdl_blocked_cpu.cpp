// Benchmark: CPU used while the program is blocked in ReadKey in the real window for 10 s (goal:
// at most 0.5 % of one core), and how long the window takes to show its first frame. Run under a
// display, e.g. DISPLAY=:99 build/bench-sdl_blocked_cpu [seconds].
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_backend.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  static platform::sdl::SdlBackend backend;
  platform::InstallBackend(&backend);
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  const std::uint64_t opened = backend.NowMicros();
  SetColor(White);
  Rectangle(10, 10, 629, 469);
  OutTextXY(20, 20, "Blocked in ReadKey");
  Delay(1);  // let the first frame be shown
  std::printf("display opened after %.1f ms, first frame shown at %.1f ms; audio %s (%s)\n", opened / 1000.0,
              backend.LastPresentMicros() / 1000.0, backend.AudioOpen() ? "open" : "none",
              SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "-");

  std::thread waker([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    SDL_Event key{};
    key.type = SDL_TEXTINPUT;
    key.text.text[0] = 'x';
    SDL_PushEvent(&key);
  });
  const double cpuBefore = CpuSeconds();
  const std::uint64_t wallBefore = backend.NowMicros();
  const unsigned char key = ReadKey();
  const double cpu = CpuSeconds() - cpuBefore;
  const double wall = static_cast<double>(backend.NowMicros() - wallBefore) / 1e6;
  waker.join();
  std::printf("blocked in ReadKey %.2f s (key %d): CPU %.4f s = %.3f %% of a core (goal <= 0.5 %%)\n", wall, key,
              cpu, 100.0 * cpu / wall);
  Halt(0);
}
