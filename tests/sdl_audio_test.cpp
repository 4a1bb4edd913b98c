// The SDL audio output on SDL's disk driver, which writes the samples to a file at its own pace:
// the file must hold the program's whole timeline up to the end, even where the driver has fallen
// far behind, ending with the tone sounding at the end cut there and faded out.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace platform::sdl {
namespace {

std::vector<std::int16_t> ReadSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(SdlAudio, TheDiskDriversFileEndsWithTheToneCutAtTheEndAndItsFade) {
  const auto path = std::filesystem::temp_directory_path() / ("korvanel-audio-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  // 8 ms of samples every 100 ms: the driver falls twelve times behind, as a slow disk driver
  // does over an hour's game.
  setenv("SDL_DISKAUDIODELAY", "100", 1);
  MicrosClock clock;
  std::vector<std::int16_t> samples;
  std::uint64_t toneMicros = 0;
  {
    AudioOut audio(clock);
    ASSERT_TRUE(audio.Open()) << SDL_GetError();
    ASSERT_TRUE(audio.WritesFile());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::uint64_t start = clock.Now();
    audio.Set(1193, start);  // 1000 Hz
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::uint64_t end = clock.Now();
    audio.Finish();
    toneMicros = end - start;
    samples = ReadSamples(path);
  }
  std::filesystem::remove(path);
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    if (first == 0) first = i;
    last = i;
  }
  ASSERT_GT(first, 0u) << "no tone in the file of " << samples.size() << " samples";
  // The tone lasts from Sound to the end, then fades out over 12 samples (a quarter millisecond).
  const double heard = static_cast<double>(last + 1 - first);
  EXPECT_NEAR(heard, static_cast<double>(toneMicros) * 48 / 1000 + 12, 48) << "samples from the tone's start to its end";
  // The fade: the last 12 samples fall from full level; before them the tone is at full level.
  float before = 0;
  for (std::size_t i = last - 40; i < last - 12; ++i) before = std::max(before, std::fabs(static_cast<float>(samples[i])));
  EXPECT_GT(before, 8000);
  for (std::size_t i = last - 5; i <= last; ++i) EXPECT_LE(std::abs(samples[i]), 8192 / 2) << "sample " << i;
  // Nothing after the fade but zeros.
  for (std::size_t i = last + 1; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << "sample " << i;
}

}  // namespace
}  // namespace platform::sdl
