// Benchmark: from a key event to the frame that shows its effect (goal: at most one display
// frame), for a program blocked in ReadKey and for one polling KeyPressed between Delay(10)s as the
// star field does. Keys are pushed into SDL's queue from another thread, which wakes the event
// wait as a real key does. Run under a display, e.g. DISPLAY=:99 build/bench-sdl_key_to_frame.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kKeys = 60;

platform::sdl::SdlBackend backend;
std::vector<std::uint64_t> pushedAt(kKeys);

void PushKeys() {
  for (int i = 0; i < kKeys; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(37));  // not a multiple of the frame
    SDL_Event key{};
    key.type = SDL_TEXTINPUT;
    key.text.text[0] = static_cast<char>('a' + i % 26);
    pushedAt[static_cast<std::size_t>(i)] = backend.NowMicros();
    SDL_PushEvent(&key);
  }
}

void Report(const char* what, std::vector<double> latency, std::vector<double> drawnToShown) {
  std::sort(latency.begin(), latency.end());
  std::sort(drawnToShown.begin(), drawnToShown.end());
  std::printf("%-34s %2zu keys: key to frame median %.2f ms, max %.2f ms; of which drawn to shown median %.2f ms, "
              "max %.2f ms\n",
              what, latency.size(), latency[latency.size() / 2], latency.back(), drawnToShown[drawnToShown.size() / 2],
              drawnToShown.back());
}

void Mark(int i) {
  SetFillStyle(SolidFill, 1 + i % 15);
  Bar(20 + (i % 30) * 20, 100, 35 + (i % 30) * 20, 115);
}

}  // namespace

int main() {
  platform::InstallBackend(&backend);
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  Delay(50);
  std::printf("display frame %.2f ms\n", static_cast<double>(backend.FramePeriodMicros()) / 1000);
  {
    // Blocked: each key is drawn and the program blocks for the next one, which presents the
    // frame first; once the next key is in, the last present is that frame's.
    std::thread pusher(PushKeys);
    std::vector<double> latency, drawnToShown;
    ReadKey();
    for (int i = 0; i < kKeys; ++i) {
      Mark(i);
      const std::uint64_t drawn = backend.NowMicros();
      if (i + 1 < kKeys) {
        ReadKey();
      } else {
        Delay(40);
      }
      latency.push_back(static_cast<double>(backend.LastPresentMicros() - pushedAt[static_cast<std::size_t>(i)]) / 1000);
      drawnToShown.push_back(static_cast<double>(backend.LastPresentMicros() - drawn) / 1000);
    }
    pusher.join();
    Report("blocked in ReadKey:", latency, drawnToShown);
  }
  {
    // Polling: dots and Delay(10) until KeyPressed; after a key, the first present that follows.
    std::thread pusher(PushKeys);
    std::vector<double> latency, drawnToShown;
    int dot = 0;
    for (int i = 0; i < kKeys; ++i) {
      while (!KeyPressed()) {
        PutPixel(dot % 640, 200 + (dot / 640) % 280, 7), ++dot;
        Delay(10);
      }
      ReadKey();
      Mark(i);
      const std::uint64_t drawn = backend.NowMicros();
      const std::uint64_t presents = backend.PresentCount();
      while (backend.PresentCount() == presents) {
        PutPixel(dot % 640, 200 + (dot / 640) % 280, 7), ++dot;
        Delay(10);
      }
      latency.push_back(static_cast<double>(backend.LastPresentMicros() - pushedAt[static_cast<std::size_t>(i)]) / 1000);
      drawnToShown.push_back(static_cast<double>(backend.LastPresentMicros() - drawn) / 1000);
    }
    pusher.join();
    Report("polling KeyPressed with Delay(10):", latency, drawnToShown);
  }
  Halt(0);
}
