// Benchmark: what recording adds to the program's calls, on a backend that does nothing: the
// frame hash taken at each wait for a key (before the frame is shown, so it delays the showing),
// and a Delay or a poll passing through the recorder with nothing to write.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/recording/recorder.h"
#include "platform/recording/recording.h"

namespace {

class NullBackend final : public platform::Backend {
 public:
  bool OpenDisplay() override { return true; }
  std::uint64_t NowMicros() override { return 0; }
  platform::TimeOfDay ReadTimeOfDay() override { return {}; }
  void Sleep(int) override {}
  void Poll() override {}
  void WaitForKey() override {}
  void SetSpeaker(std::uint32_t) override {}
  [[noreturn]] void Exit(int) override { throw 0; }
};

double MicrosPer(int count, const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) work(i);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / count;
}

}  // namespace

int main() {
  platform::Framebuffer frame;
  std::uint64_t sink = 0;
  const double hash = MicrosPer(2000, [&](int i) {
    frame.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i & 15);
    sink ^= platform::recording::FrameHash(frame);
  });
  NullBackend inner;
  std::size_t bytes = 0;
  platform::recording::RecordingBackend recorder(
      inner, [&](const std::string& line) { return (bytes += line.size()) != 0; }, "bench", std::cerr);
  const double direct = MicrosPer(5'000'000, [&](int) { inner.Poll(); });
  const double recorded = MicrosPer(5'000'000, [&](int) { recorder.Poll(); });
  std::printf("frame hash: %.1f us (one per wait for a key)\n", hash);
  std::printf("Poll: %.3f us direct, %.3f us through the recorder (%zu bytes written) [%llx]\n", direct, recorded, bytes,
              static_cast<unsigned long long>(sink & 1));
}
