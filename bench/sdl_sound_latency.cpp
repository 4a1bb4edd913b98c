// Benchmark: from Sound to the audio buffer that carries the tone's first sample being handed to
// the device (goal: at most 12 ms), for tones close together and for tones after long silences
// (after which a device that plays has stopped and must start again), and the pace of the
// device's sample clock against the program's. Needs an audio device; without a sound card use
// SDL's own drivers, e.g.
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/k.raw DISPLAY=:99 build/bench-sdl_sound_latency
// (the file then holds the samples: signed 16-bit mono at 48 kHz).
//   build/bench-sdl_sound_latency [TONES [SILENCE_S...]]   100 tones by default, then one tone
//                                                           after each silence given
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/sdl/sdl_backend.h"

namespace {

struct Start {
  std::uint64_t blockMicros;  // when the device asked for the buffer
  std::uint64_t sample;       // the tone's first sample
};

constexpr std::size_t kMaxStarts = 1024;
std::array<Start, kMaxStarts> starts;
std::atomic<std::size_t> startCount{0};
std::atomic<std::uint64_t> firstBlockMicros{0}, firstBlockSample{0}, lastBlockMicros{0}, lastBlockSample{0};
bool sounding = false;  // audio thread only

void Observe(const platform::sdl::AudioBlock& block) {
  if (firstBlockMicros.load() == 0) {
    firstBlockSample.store(block.firstSample);
    firstBlockMicros.store(block.nowMicros);
  }
  lastBlockMicros.store(block.nowMicros);
  lastBlockSample.store(block.firstSample);
  for (std::size_t i = 0; i < block.count; ++i) {
    const bool now = block.samples[i] != 0;
    if (now && !sounding) {
      const std::size_t n = startCount.load();
      if (n < kMaxStarts) {
        starts[n] = Start{block.nowMicros, block.firstSample + i};
        startCount.store(n + 1);
      }
    }
    sounding = now;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int tones = argc > 1 ? std::atoi(argv[1]) : 100;
  static platform::sdl::SdlBackend backend;
  platform::InstallBackend(&backend);
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  if (!backend.AudioOpen()) {
    std::printf("no audio device: run with SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/k.raw\n");
    Halt(1);
  }
  backend.SetAudioObserver(Observe);
  // Measure a running device: some take a while (PulseAudio up to a second or two) to ask for
  // their first buffers, and changes made before then are heard only from its start.
  const std::uint64_t opened = backend.NowMicros();
  while (firstBlockMicros.load() == 0 || backend.NowMicros() - firstBlockMicros.load() < 500000) Delay(50);
  std::printf("device asked for its first buffer %.0f ms after the observer was set\n",
              static_cast<double>(firstBlockMicros.load() - std::min(firstBlockMicros.load(), opened)) / 1000);
  std::vector<std::uint64_t> soundAt;
  for (int i = 0; i < tones; ++i) {
    // Tones at every phase of the device's buffers.
    Delay(17 + i % 7);
    soundAt.push_back(backend.NowMicros());
    Sound(1000);
    Delay(30);
    NoSound();
  }
  // The device's pace over the close tones alone: after a silence a device may be a new one.
  const double elapsed = static_cast<double>(lastBlockMicros.load() - firstBlockMicros.load()) / 1e6;
  const double paceSamples = static_cast<double>(lastBlockSample.load() - firstBlockSample.load());
  std::vector<std::pair<int, bool>> silences;  // seconds, and whether the device was closed
  for (int a = 2; a < argc; ++a) {
    const int seconds = std::atoi(argv[a]);
    Delay(seconds * 1000);
    silences.emplace_back(seconds, !backend.AudioPlaying());
    soundAt.push_back(backend.NowMicros());
    Sound(1000);
    Delay(30);
    NoSound();
  }
  Delay(200);
  const std::size_t n = std::min(startCount.load(), soundAt.size());
  std::vector<double> written;
  const auto late = [&](std::size_t i) {
    return static_cast<double>(static_cast<std::int64_t>(starts[i].blockMicros - soundAt[i])) / 1000;
  };
  for (std::size_t i = 0; i < n && i < static_cast<std::size_t>(tones); ++i) written.push_back(late(i));
  for (std::size_t k = 0; k < silences.size(); ++k) {
    const std::size_t i = static_cast<std::size_t>(tones) + k;
    if (i >= n) {
      std::printf("tone after %d s of silence: not found\n", silences[k].first);
      continue;
    }
    std::printf("tone after %d s of silence (device %s): Sound to first sample handed to the device %.2f ms\n",
                silences[k].first, silences[k].second ? "stopped, started again" : "playing", late(i));
  }
  std::sort(written.begin(), written.end());
  std::printf("audio driver %s: %zu of %zu tones found\n", backend.AudioDriver(), n, soundAt.size());
  if (!written.empty()) {
    std::printf("Sound to first sample handed to the device: median %.2f ms, min %.2f ms, max %.2f ms (goal <= 12 ms)\n",
                written[written.size() / 2], written.front(), written.back());
  }
  std::printf("device pace: %.1f samples per second of the program's clock over %.1f s (nominal 48000)\n",
              paceSamples / elapsed, elapsed);
  Halt(0);
}
