// Benchmark: CPU used while the program is blocked in ReadKey in the real window for 10 s (goal:
// at most 0.5 % of one core), and how long the window takes to show its first frame. Run under a
// display, e.g. DISPLAY=:99 build/bench-sdl_blocked_cpu [SECONDS [SETTLE]]: the CPU is counted
// over SECONDS (10) after SETTLE seconds (0) in ReadKey, and with PULSE_PID set to the sound
// server's process id, the server's CPU over the same stretch as well (several ids, separated by
// commas, for a server made of several processes such as pipewire, wireplumber and pipewire-pulse:
// each one's share and their sum).
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

// Time on the CPU of another process, summed over its threads' /proc/PID/task/*/schedstat (in
// nanoseconds: /proc/PID/stat counts whole 10 ms ticks, too coarse for 10 s near 0.5 %). The
// servers measured keep their threads, so none ends between the two readings.
double ProcessCpuSeconds(const std::string& pid) {
  std::error_code error;
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
    std::FILE* file = std::fopen((task.path() / "schedstat").c_str(), "r");
    if (file == nullptr) continue;
    unsigned long long nanoseconds = 0;
    if (std::fscanf(file, "%llu", &nanoseconds) == 1) seconds += static_cast<double>(nanoseconds) / 1e9;
    std::fclose(file);
  }
  return seconds;
}

// The process's name, from /proc/PID/comm.
std::string ProcessName(const std::string& pid) {
  std::FILE* file = std::fopen(("/proc/" + pid + "/comm").c_str(), "r");
  if (file == nullptr) return "?";
  char text[64] = {};
  const bool read = std::fgets(text, sizeof text, file) != nullptr;
  std::fclose(file);
  std::string name = read ? text : "?";
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// "12,34" -> {"12", "34"}; nothing for no list.
std::vector<std::string> SplitIds(const char* list) {
  std::vector<std::string> ids;
  if (list == nullptr) return ids;
  std::string id;
  for (const char* c = list;; ++c) {
    if (*c == ',' || *c == 0) {
      if (!id.empty()) ids.push_back(id);
      id.clear();
      if (*c == 0) break;
    } else {
      id += *c;
    }
  }
  return ids;
}

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int settle = argc > 2 ? std::atoi(argv[2]) : 0;
  const std::vector<std::string> servers = SplitIds(std::getenv("PULSE_PID"));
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
              // The benchmark is also built against older trees, which lack AudioDriver(): with
              // audio open and no SDL driver, the speaker plays on our own PulseAudio stream.
              SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : backend.AudioOpen() ? "pulseaudio stream" : "-");

  double cpuBefore = 0;
  std::vector<double> serverBefore(servers.size());
  std::uint64_t wallBefore = 0;
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::seconds(settle));
    cpuBefore = CpuSeconds();
    for (std::size_t i = 0; i < servers.size(); ++i) serverBefore[i] = ProcessCpuSeconds(servers[i]);
    wallBefore = backend.NowMicros();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    SDL_Event key{};
    key.type = SDL_TEXTINPUT;
    key.text.text[0] = 'x';
    SDL_PushEvent(&key);
  });
  const unsigned char key = ReadKey();
  const double cpu = CpuSeconds() - cpuBefore;
  std::vector<double> serverCpu(servers.size());
  for (std::size_t i = 0; i < servers.size(); ++i) serverCpu[i] = ProcessCpuSeconds(servers[i]) - serverBefore[i];
  const double wall = static_cast<double>(backend.NowMicros() - wallBefore) / 1e6;
  waker.join();
  std::printf("blocked in ReadKey %.2f s after %d s (key %d): CPU %.4f s = %.3f %% of a core (goal <= 0.5 %%)\n", wall,
              settle, key, cpu, 100.0 * cpu / wall);
  double serversCpu = 0;
  for (std::size_t i = 0; i < servers.size(); ++i) {
    serversCpu += serverCpu[i];
    if (servers.size() > 1) {
      std::printf("  %s (%s): %.3f %% of a core\n", ProcessName(servers[i]).c_str(), servers[i].c_str(),
                  100.0 * serverCpu[i] / wall);
    }
  }
  if (!servers.empty()) {
    std::printf("the sound server meanwhile: %.3f %% of a core; both %.3f %%\n", 100.0 * serversCpu / wall,
                100.0 * (cpu + serversCpu) / wall);
  }
  Halt(0);
}
