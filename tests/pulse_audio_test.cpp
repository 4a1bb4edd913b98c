// The speaker on a real PulseAudio server: a private pulseaudio on a null sink, started by the test.
// Our own stream is chosen when SDL would choose PulseAudio; it corks after a second of silence
// (the server sees it corked, so the server's output can sleep) and plays the next tone in full.
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_audio.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A pulseaudio of the test's own, in a directory of its own, for the test's lifetime.
class PulseServer {
 public:
  PulseServer() : dir_(fs::temp_directory_path() / ("korvanel-pulse-" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    chmod(dir_.c_str(), 0700);
    const std::string socket = "--load=module-native-protocol-unix auth-anonymous=1 socket=" + Socket();
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", dir_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
      setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
      const int log = open((dir_ / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(log, 1);
      dup2(log, 2);
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--load=module-null-sink sink_name=null", socket.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !fs::exists(Socket()); ++i) std::this_thread::sleep_for(milliseconds(50));
  }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;
  ~PulseServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  bool Ready() const { return pid_ > 0 && fs::exists(Socket()); }
  std::string Address() const { return "unix:" + Socket(); }

 private:
  std::string Socket() const { return (dir_ / "native").string(); }

  fs::path dir_;
  pid_t pid_ = -1;
};

// The server's view of the sink inputs: how many, and whether the last one is corked.
struct Inputs {
  int count = 0;
  bool corked = false;
};

std::optional<Inputs> AskServer(const std::string& address) {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "korvanel-test");
  std::optional<Inputs> result;
  if (pa_context_connect(context, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && pa_context_get_state(context) != PA_CONTEXT_READY) {
      pa_mainloop_iterate(loop, 1, nullptr);
    }
    if (pa_context_get_state(context) == PA_CONTEXT_READY) {
      Inputs inputs;
      pa_operation* operation = pa_context_get_sink_input_info_list(
          context,
          [](pa_context*, const pa_sink_input_info* info, int last, void* self) {
            if (last != 0 || info == nullptr) return;
            auto* found = static_cast<Inputs*>(self);
            ++found->count;
            found->corked = info->corked != 0;
          },
          &inputs);
      while (operation != nullptr && pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        pa_mainloop_iterate(loop, 1, nullptr);
      }
      if (operation != nullptr) {
        pa_operation_unref(operation);
        result = inputs;
      }
    }
  }
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_mainloop_free(loop);
  return result;
}

// The sounding stretches of what the stream was given, in samples (a square wave's edges may pass
// through 0 for a sample or two).
class Listener {
 public:
  void Hear(const AudioBlock& block) {
    const std::lock_guard lock(mutex_);
    ++blocks_;
    for (std::size_t i = 0; i < block.count; ++i) {
      const std::uint64_t at = block.firstSample + i;
      if (block.samples[i] == 0) continue;
      if (lengths_.empty() || at > last_ + 4) {
        starts_.push_back(at);
        lengths_.push_back(0);
      }
      lengths_.back() = at - starts_.back() + 1;
      last_ = at;
    }
  }
  int Blocks() {
    const std::lock_guard lock(mutex_);
    return blocks_;
  }
  std::vector<std::uint64_t> Lengths() {
    const std::lock_guard lock(mutex_);
    return lengths_;
  }

 private:
  std::mutex mutex_;
  int blocks_ = 0;
  std::uint64_t last_ = 0;
  std::vector<std::uint64_t> starts_, lengths_;
};

template <typename Condition>
bool WaitFor(Condition condition, milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

constexpr std::uint32_t kDivisor1000Hz = 1193;

// A 100 ms tone, made as the game makes one: the start now, the end when its time has come.
void PlayTone(AudioOut& audio, const MicrosClock& clock) {
  const std::uint64_t start = clock.Now();
  audio.Set(kDivisor1000Hz, start);
  std::this_thread::sleep_for(milliseconds(100));
  audio.Set(0, start + 100000);
}

TEST(PulseAudioStream, CorksWhileSilentAndPlaysTheNextToneInFull) {
  PulseServer server;
  ASSERT_TRUE(server.Ready()) << "pulseaudio did not start";
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  unsetenv("SDL_AUDIODRIVER");
  MicrosClock clock;
  Listener listener;
  {
    AudioOut audio(clock);
    ASSERT_TRUE(audio.Open());
    EXPECT_STREQ(audio.Driver(), "pulseaudio stream");
    audio.SetObserver([&](const AudioBlock& block) { listener.Hear(block); });
    // A null sink that had no stream may take two seconds to take its first samples.
    ASSERT_TRUE(WaitFor([&] { return listener.Blocks() > 2; }, milliseconds(5000)));
    PlayTone(audio, clock);
    ASSERT_TRUE(WaitFor([&] { return !audio.Playing(); }, milliseconds(5000))) << "never stopped while silent";
    // The server has the pause by now.
    const std::optional<Inputs> stopped = AskServer(server.Address());
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->count, 1);
    EXPECT_TRUE(stopped->corked);

    PlayTone(audio, clock);
    EXPECT_TRUE(audio.Playing());
    const std::optional<Inputs> playing = AskServer(server.Address());
    ASSERT_TRUE(playing.has_value());
    EXPECT_FALSE(playing->corked);
    ASSERT_TRUE(WaitFor([&] { return listener.Lengths().size() >= 2; }, milliseconds(2000)));
    std::this_thread::sleep_for(milliseconds(100));
  }
  unsetenv("PULSE_SERVER");
  // Each 100 ms with the fade. The clock follows the server's timing, which varies by a millisecond
  // or so after a restart: in 21 runs the second tone came out up to 50 samples short (dropping the
  // buffered silence at the restart made it 50 to 136 long; following the stop's gap as jitter, 97
  // short).
  const std::vector<std::uint64_t> lengths = listener.Lengths();
  ASSERT_EQ(lengths.size(), 2u);
  for (const std::uint64_t length : lengths) EXPECT_NEAR(static_cast<double>(length), 4800 + 12, 72);
}

// Which output plays the speaker: ours only where SDL would have taken its PulseAudio driver and a
// server answers; never a server started for us.
TEST(PulseAudioStream, IsChosenOnlyWhereSdlWouldPlayToPulseAudio) {
  struct Case {
    const char* sdlDriver;  // SDL_AUDIODRIVER; null: unset
    bool serverUp;
    const char* expected;   // AudioOut::Driver() after Open
  };
  const Case cases[] = {
      {nullptr, true, "pulseaudio stream"},
      {"pulseaudio", true, "pulseaudio stream"},
      {"PulseAudio,alsa", true, "pulseaudio stream"},
      {"disk", true, "disk"},
      {"pulseaudio", false, "-"},
  };
  PulseServer server;
  ASSERT_TRUE(server.Ready()) << "pulseaudio did not start";
  const fs::path file = fs::temp_directory_path() / ("korvanel-pulse-choice-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sdlDriver != nullptr ? c.sdlDriver : "(unset)");
    setenv("PULSE_SERVER", c.serverUp ? server.Address().c_str() : "unix:/nonexistent/korvanel/native", 1);
    if (c.sdlDriver != nullptr) {
      setenv("SDL_AUDIODRIVER", c.sdlDriver, 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    MicrosClock clock;
    AudioOut audio(clock);
    EXPECT_EQ(audio.Open(), std::string(c.expected) != "-");
    EXPECT_STREQ(audio.Driver(), c.expected);
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("PULSE_SERVER");
  unsetenv("SDL_DISKAUDIOFILE");
  fs::remove(file);
}

}  // namespace
}  // namespace platform::sdl
