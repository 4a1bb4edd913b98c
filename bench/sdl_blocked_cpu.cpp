// Benchmark: CPU used while the program is blocked in ReadKey in the real window for 10 s (goal:
// at most 0.5 % of one core), and how long the window takes to show its first frame. Run under a
// display, e.g. DISPLAY=:99 build/bench-sdl_blocked_cpu [SECONDS [SETTLE]]: the CPU is counted
// over SECONDS (10) after SETTLE seconds (0) in ReadKey, and with PULSE_PID set to the sound
// server's process id, the server's CPU over the same stretch as well.
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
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

// User and system time of another process, from /proc/PID/stat.
double ProcessCpuSeconds(const char* pid) {
  if (pid == nullptr) return 0;
  std::FILE* file = std::fopen((std::string("/proc/") + pid + "/stat").c_str(), "r");
  if (file == nullptr) return 0;
  char text[1024] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[n] = 0;
  const char* p = std::strrchr(text, ')');
  unsigned long utime = 0, stime = 0;
  if (p == nullptr || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int settle = argc > 2 ? std::atoi(argv[2]) : 0;
  const char* server = std::getenv("PULSE_PID");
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

  double cpuBefore = 0, serverBefore = 0;
  std::uint64_t wallBefore = 0;
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::seconds(settle));
    cpuBefore = CpuSeconds();
    serverBefore = ProcessCpuSeconds(server);
    wallBefore = backend.NowMicros();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    SDL_Event key{};
    key.type = SDL_TEXTINPUT;
    key.text.text[0] = 'x';
    SDL_PushEvent(&key);
  });
  const unsigned char key = ReadKey();
  const double cpu = CpuSeconds() - cpuBefore;
  const double serverCpu = ProcessCpuSeconds(server) - serverBefore;
  const double wall = static_cast<double>(backend.NowMicros() - wallBefore) / 1e6;
  waker.join();
  std::printf("blocked in ReadKey %.2f s after %d s (key %d): CPU %.4f s = %.3f %% of a core (goal <= 0.5 %%)\n", wall,
              settle, key, cpu, 100.0 * cpu / wall);
  if (server != nullptr) {
    std::printf("the sound server meanwhile: %.3f %% of a core; both %.3f %%\n", 100.0 * serverCpu / wall,
                100.0 * (cpu + serverCpu) / wall);
  }
  Halt(0);
}
