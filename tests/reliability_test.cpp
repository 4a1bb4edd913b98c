// Reliability: the fuzzer's key bytes and the game's invariants, the seed corpus played through
// them, a held key's repeats on the SDL backend, the animations left running for hours with memory
// flat, the files, variables and sockets a run touches, and the hardening of the binaries.
#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/state.h"
#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/headless/script.h"
#include "platform/keyboard.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"
#include "platform/speaker.h"
#include "screens/game_over.h"
#include "screens/victory.h"
#include "screens/welcome.h"
#include "tests/fuzz/game_watch.h"
#include "tests/fuzz/key_bytes.h"
#include "tests/fuzz/watched_run.h"

#if KORVANEL_SANITIZED
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer runtime's own count
#endif

namespace {

// The bytes the program holds on the heap now, however they were allocated.
long long HeapInUse() {
#if KORVANEL_SANITIZED
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

}  // namespace

namespace {

using reliability::GameWatch;
using reliability::RunEnd;
namespace headless = platform::headless;

// ---------------------------------------------------------------------------------------------
// The fuzzer's bytes

TEST(KeyBytes, BecomeThisScript) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* script;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"characters go into one command", {'1', 'a', 'Z'}, "key 1aZ\n"},
      {"10 ends a command", {'A', '1', 10, 'B', '1'}, "key A1\nkey B1\n"},
      {"11 t waits t squared", {'1', 11, 3, '2'}, "key 1\nwait 9\nkey 2\n"},
      {"12 t is at ten times t squared", {12, 4, 'x'}, "at 160\nkey x\n"},
      {"named characters and codes", {13, 27, 8, 9, 32, '#', '<', 200},
       "key <Enter><Esc><Backspace><Tab><Space><#35><#60><#200>\n"},
      {"0 s picks a special key mod 26", {0, 0, 0, 22, 0, 23, 0, 26, 0, 21},
       "key <F1><Break><#10><F1><Del>\n"},
      {"a time before any key waits for one", {11, 2, 10, 11, 3, 'k'}, "wait 4\nwait 9\nkey k\n"},
      {"a time at the very end is dropped", {'k', 11, 5}, "key k\n"},
      {"an argument cut off at the end is dropped", {'k', 0}, "key k\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reliability::ScriptFromBytes(c.bytes.data(), c.bytes.size()), c.script) << c.label;
  }
}

TEST(KeyBytes, AnyBytesGiveAScriptThatParses) {
  std::mt19937 rng(20240611);
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::uint8_t> bytes(rng() % 64);
    // Mostly the bytes with a meaning of their own, so that every rule meets every other.
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % 13 : rng() % 256);
    const std::string script = reliability::ScriptFromBytes(bytes.data(), bytes.size());
    EXPECT_NO_THROW(headless::ParseScript(script)) << script;
  }
}

// ---------------------------------------------------------------------------------------------
// The seed corpus: real key scripts, each with the outcome its header promises

std::vector<std::string> SeedFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(KORVANEL_SOURCE_DIR "/tests/fuzz/seeds")) {
    if (entry.path().extension() == ".keys") files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class Seed : public ::testing::TestWithParam<std::string> {
 protected:
  std::string Text() const { return ReadFile(KORVANEL_SOURCE_DIR "/tests/fuzz/seeds/" + GetParam()); }
};

// The bytes of a seed must stand for the same keys at the same times, or the corpus would start the
// fuzzer somewhere else than the script says.
TEST_P(Seed, BecomesBytesThatGiveTheSameKeysAtTheSameTimes) {
  const std::string text = Text();
  const std::vector<std::uint8_t> bytes = reliability::BytesFromScript(text);
  const std::string back = reliability::ScriptFromBytes(bytes.data(), bytes.size());
  const auto keysOf = [](const std::string& script) {
    std::vector<headless::ScriptCommand> commands = headless::ParseScript(script);
    std::erase_if(commands, [](const headless::ScriptCommand& c) { return c.kind != headless::ScriptCommand::Kind::Keys; });
    return commands;
  };
  const auto original = keysOf(text);
  const auto decoded = keysOf(back);
  ASSERT_EQ(decoded.size(), original.size()) << back;
  for (std::size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(decoded[i].keys, original[i].keys) << "command " << i + 1;
    EXPECT_EQ(decoded[i].timing.timed, original[i].timing.timed) << "command " << i + 1;
    if (!original[i].timing.timed) continue;
    const auto due = [](const headless::Timing& t) { return (t.absolute ? t.atMs : 0) + t.afterMs; };
    EXPECT_EQ(decoded[i].timing.absolute, original[i].timing.absolute) << "command " << i + 1;
    EXPECT_EQ(due(decoded[i].timing), due(original[i].timing)) << "command " << i + 1;
  }
}

TEST_P(Seed, PlaysToItsOutcomeWithoutBreakingAnInvariant) {
  const std::string text = Text();
  std::smatch expect;
  ASSERT_TRUE(std::regex_search(text, expect, std::regex("# expect exit (\\d+) games (\\d+)")))
      << "a seed's header says how its run ends";
  const reliability::WatchedRun run = reliability::RunWatched(text, reliability::FuzzOptions());
  for (const std::string& fault : run.watch.Faults()) ADD_FAILURE() << fault;
  EXPECT_EQ(run.result.exitCode, std::stoi(expect[1]));
  EXPECT_EQ(run.watch.GamesCompleted(), std::stoi(expect[2]));
  EXPECT_EQ(run.result.commandsLeft, 0U) << "every key of the seed is used";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Seed, ::testing::ValuesIn(SeedFiles()), [](const auto& info) {
  std::string name = info.param.substr(0, info.param.size() - 5);
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

// ---------------------------------------------------------------------------------------------
// The watch catches every broken invariant (and nothing in a sound game)

// A 5 × 5 game between two people played the way the main loop plays it, line by line, so that a
// case can break one thing at one moment.
class WatchedGame : public ::testing::Test {
 public:
  void SetUp() override { Reset(); }

  void Reset() {
    watch_ = GameWatch{};
    lines_.clear();
    now_ = 0;
    s_ = GameState{};
    s_.BoardSize = 5;
    s_.BoardOffset = 2;
    s_.ForegroundColor = 5;
    s_.CurrentPlayer = 1;
    s_.GameType = '1';
    // Every line, rows of horizontals first, so that the first boxes close late.
    for (int n = 1; n <= 5; ++n)
      for (int l = 0; l < 4; ++l) lines_.push_back({Spot{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(n)},
                                                    Spot{static_cast<std::uint8_t>(l + 1), static_cast<std::uint8_t>(n)}});
    for (int l = 0; l < 5; ++l)
      for (int n = 1; n < 5; ++n) lines_.push_back({Spot{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(n)},
                                                    Spot{static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(n + 1)}});
  }

  // The main loop's move: the watch sees the line, then it is recorded and scored.
  void Play(const Spot& a, const Spot& b) {
    s_.FirstSpot = a;
    s_.SecondSpot = b;
    watch_.SeeLine(s_, now_);
    now_ += 1'000'000;
    if (a.Letter == b.Letter) s_.VerticalLines[a.Letter][std::min(a.Number, b.Number)] = 1;
    if (a.Number == b.Number) s_.HorizontalLines[std::min(a.Letter, b.Letter)][a.Number] = 1;
    const int closed = reliability::ClosedBoxes(s_.HorizontalLines, s_.VerticalLines, 5);
    const int scored = s_.PlayerTally[1] + s_.PlayerTally[2];
    s_.PlayerTally[s_.CurrentPlayer] = static_cast<std::uint8_t>(s_.PlayerTally[s_.CurrentPlayer] + closed - scored);
    if (closed == scored) s_.CurrentPlayer = static_cast<std::uint8_t>(3 - s_.CurrentPlayer);
  }
  void PlayLines(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) Play(lines_[i].first, lines_[i].second);
  }
  void End(int exitCode, const platform::Framebuffer* frame) {
    RunEnd end;
    end.exitCode = exitCode;
    end.endMicros = now_;
    end.timeLimitMicros = 20ULL * 60 * 1'000'000;
    end.finalFrame = frame;
    watch_.SeeEnd(s_, end);
  }
  // The final frame with every line of the board drawn, as the board screen shows it at the end.
  platform::Framebuffer FullBoard() const {
    platform::Framebuffer frame;
    for (int x = 0; x < platform::kScreenWidth; ++x)
      for (int y = 0; y < platform::kScreenHeight; ++y) frame.Set(x, y, s_.ForegroundColor);
    return frame;
  }
  std::string AllFaults() const {
    std::string all;
    for (const std::string& f : watch_.Faults()) all += f + "\n";
    return all;
  }

  GameState s_;
  GameWatch watch_;
  std::vector<std::pair<Spot, Spot>> lines_;
  std::uint64_t now_ = 0;
  platform::Framebuffer blank_;
};

TEST_F(WatchedGame, ASoundGameIsCompletedWithoutAFault) {
  PlayLines(0, lines_.size());
  End(0, &blank_);
  EXPECT_EQ(AllFaults(), "");
  EXPECT_EQ(watch_.GamesCompleted(), 1);
  EXPECT_EQ(watch_.LinesSeen(), 40);
}

TEST_F(WatchedGame, AGameEndingInItsBoxTonesAtTheTimeLimitIsSound) {
  PlayLines(0, lines_.size());
  now_ -= 1'000'000 - 150'000;  // 150 ms after the last line
  const platform::Framebuffer full = FullBoard();
  End(4, &full);
  EXPECT_EQ(AllFaults(), "");
  EXPECT_EQ(watch_.GamesCompleted(), 1);
}

TEST_F(WatchedGame, EachBrokenInvariantIsFound) {
  struct Case {
    const char* label;
    std::size_t breakAfter;  // lines played before the fault
    std::function<void(WatchedGame&)> breakIt;
    const char* fault;  // a part of the fault's text
  };
  const Case cases[] = {
      {"a cell outside the board", 3, [](WatchedGame& g) { g.s_.HorizontalLines[4][1] = 1; }, "outside the board"},
      {"a cell of row 0", 3, [](WatchedGame& g) { g.s_.VerticalLines[0][0] = 1; }, "outside the board"},
      {"a line not played", 3, [](WatchedGame& g) { g.s_.VerticalLines[2][2] = 1; }, "differ from the lines played"},
      {"a line played again", 3, [](WatchedGame& g) { g.Play(g.lines_[1].second, g.lines_[1].first); }, "recorded twice"},
      {"a score beyond the boxes", 3, [](WatchedGame& g) { g.s_.PlayerTally[1] = 17; }, "exceed the 16 boxes"},
      {"a score no box gave", 30, [](WatchedGame& g) { ++g.s_.PlayerTally[2]; }, "where the closed boxes give"},
      {"CurrentPlayer out of range", 3, [](WatchedGame& g) { g.s_.CurrentPlayer = 3; }, "CurrentPlayer is 3"},
      {"the turn not passed", 3, [](WatchedGame& g) { g.s_.CurrentPlayer = static_cast<std::uint8_t>(3 - g.s_.CurrentPlayer); },
       "should"},
      {"two spots that are no line", 3,
       [](WatchedGame& g) { g.Play(Spot{0, 1}, Spot{2, 1}); }, "no line of the board"},
      {"a game ended early", 5,
       [](WatchedGame& g) {
         ClearLines(g.s_.HorizontalLines, g.s_.VerticalLines);
         g.s_.PlayerTally = {};
         g.s_.CurrentPlayer = 1;
       },
       "ended with 5 of 40 lines drawn"},
      {"a line after every box was taken", 40, [](WatchedGame& g) { g.Play(g.lines_[0].first, g.lines_[0].second); },
       "after every box was taken"},
  };
  for (const Case& c : cases) {
    Reset();
    PlayLines(0, c.breakAfter);
    c.breakIt(*this);
    PlayLines(c.breakAfter, std::min(c.breakAfter + 1, lines_.size()));
    EXPECT_NE(AllFaults().find(c.fault), std::string::npos) << c.label << "; found:\n" << AllFaults();
  }
}

TEST_F(WatchedGame, TheEndOfARunIsChecked) {
  struct Case {
    const char* label;
    std::size_t played;
    int exitCode;
    std::uint64_t extraMicros;
    bool fullBoardShown;
    const char* fault;
  };
  const Case cases[] = {
      {"the game went on after the last box", 40, 3, 5'000'000, true, "did not end"},
      {"the run went past its time limit", 10, 4, 30ULL * 60 * 1'000'000, false, "past its time limit"},
      {"an exit code the game has not", 10, 7, 0, false, "exit code 7"},
  };
  for (const Case& c : cases) {
    Reset();
    PlayLines(0, c.played);
    now_ += c.extraMicros;
    const platform::Framebuffer full = FullBoard();
    End(c.exitCode, c.fullBoardShown ? &full : &blank_);
    EXPECT_NE(AllFaults().find(c.fault), std::string::npos) << c.label << "; found:\n" << AllFaults();
  }
}

// ---------------------------------------------------------------------------------------------
// A held key on the SDL backend: its repeats fill the typeahead buffer and no more, and the
// program goes on reading, waiting and drawing while they arrive.

SDL_Event RepeatPress() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = 1;
  e.key.keysym.sym = SDLK_x;
  e.key.keysym.scancode = SDL_SCANCODE_X;
  return e;
}

SDL_Event RepeatText() {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.text[0] = 'x';
  return e;
}

class HeldKey : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window with no screen behind it, drawn in software
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    previous_ = platform::InstalledBackend();
    platform::ResetServices();
    backend_ = std::make_unique<platform::sdl::SdlBackend>();
    platform::InstallBackend(backend_.get());
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(platform::Screen().status, platform::GraphicsStatus::Ready) << SDL_GetError();
  }
  void TearDown() override {
    platform::InstallBackend(previous_);
    backend_.reset();
    platform::ResetServices();
  }
  static void Hold(int repeats) {
    for (int i = 0; i < repeats; ++i) {
      SDL_Event press = RepeatPress();
      SDL_Event text = RepeatText();
      SDL_PushEvent(&press);
      SDL_PushEvent(&text);
    }
  }

  platform::Backend* previous_ = nullptr;
  std::unique_ptr<platform::sdl::SdlBackend> backend_;
};

TEST_F(HeldKey, RepeatsFillTheBufferToFifteenAndTheRestIsDropped) {
  Hold(5000);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(platform::Keyboard().Size(), platform::KeyBuffer::kCapacity);
  std::string read;
  while (KeyPressed()) read += static_cast<char>(ReadKey());
  EXPECT_EQ(read, std::string(15, 'x'));
  Hold(3);  // once read, the buffer takes keys again
  Delay(5);
  EXPECT_EQ(platform::Keyboard().Size(), 3U);
}

TEST_F(HeldKey, WhileItsRepeatsArriveTheProgramWaitsReadsAndDrawsOn) {
  std::atomic<bool> holding{true};
  std::thread keyboard([&] {
    while (holding) {
      Hold(1);
      std::this_thread::sleep_for(std::chrono::microseconds(500));  // faster than any key repeat
    }
  });
  int reads = 0;
  for (int frame = 0; frame < 20; ++frame) {
    Delay(10);
    SetColor(frame % 16);
    Bar(0, 0, 100, 100);
    while (KeyPressed() && reads < 1000) {
      EXPECT_EQ(ReadKey(), 'x');
      ++reads;
    }
    EXPECT_LE(platform::Keyboard().Size(), platform::KeyBuffer::kCapacity);
  }
  holding = false;
  keyboard.join();
  EXPECT_GT(reads, 0);
  EXPECT_GT(backend_->PresentCount(), 0U);
}

// ---------------------------------------------------------------------------------------------
// Hours of the victory animation and of the star field on a virtual clock, with the tones played
// through the same speaker model and buffer size as the sound card's: nothing may overflow, the
// rhythm must hold, and the memory held an hour in must be all that is held at the end.

class Clockwork final : public platform::Backend {
 public:
  Clockwork(std::uint64_t keyAtMicros, int hours) : keyAt_(keyAtMicros), perHour_(static_cast<std::size_t>(hours) + 1) {
    speaker_.Start(0);
  }

  bool OpenDisplay() override { return true; }
  std::uint64_t NowMicros() override { return now_; }
  platform::TimeOfDay ReadTimeOfDay() override {
    const std::uint64_t ms = now_ / 1000 % (24ULL * 3600 * 1000);
    now_ += 1000;
    return {static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms / 10 % 100)};
  }
  void Sleep(int ms) override {
    ++Hour().sleeps;
    AdvanceTo(now_ + static_cast<std::uint64_t>(ms) * 1000);
  }
  void Poll() override { AdvanceTo(now_); }
  void WaitForKey() override { AdvanceTo(std::max(now_, keyAt_)); }
  void SetSpeaker(std::uint32_t divisor) override {
    if (divisor == platform::kTimerHz / 10000) ++Hour().highClicks;
    speaker_.Post(now_, divisor);
  }
  [[noreturn]] void Exit(int) override { std::abort(); }

  struct HourFigures {
    long sleeps = 0;
    long highClicks = 0;  // 10000 Hz tones started
    long soundOnsets = 0;  // silence to sound in the samples the device got
    long long heapBytes = 0;  // held when the hour ended
  };
  const std::vector<HourFigures>& Hours() const { return perHour_; }

 private:
  static constexpr std::uint64_t kHourMicros = 3600ULL * 1'000'000;
  HourFigures& Hour() { return perHour_[std::min<std::size_t>(now_ / kHourMicros, perHour_.size() - 1)]; }

  // The device asks for a buffer every 384 samples; the clock passes each request on the way.
  void AdvanceTo(std::uint64_t target) {
    const int samples = platform::SpeakerConfig{}.bufferSamples;
    const std::uint64_t bufferMicros = static_cast<std::uint64_t>(samples) * 1'000'000 / 48'000;
    while (nextBufferAt_ <= target) {
      const std::uint64_t hourBefore = nextBufferAt_ / kHourMicros;
      speaker_.Render(nextBufferAt_, buffer_.data(), static_cast<std::size_t>(samples));
      // A click is sound after at least 10 ms of silence.
      if (std::any_of(buffer_.begin(), buffer_.end(), [](float v) { return v != 0.0f; })) {
        if (lastSoundAt_ == kNever || nextBufferAt_ - lastSoundAt_ > 10'000) {
          ++perHour_[std::min<std::size_t>(hourBefore, perHour_.size() - 1)].soundOnsets;
        }
        lastSoundAt_ = nextBufferAt_;
      }
      nextBufferAt_ += bufferMicros;
      if (nextBufferAt_ / kHourMicros != hourBefore && hourBefore < perHour_.size()) {
        perHour_[hourBefore].heapBytes = HeapInUse();
      }
    }
    now_ = target;
    if (now_ >= keyAt_ && !keyTyped_) {
      keyTyped_ = platform::Keyboard().Push({'q', 16});
    }
  }

  std::uint64_t keyAt_;
  bool keyTyped_ = false;
  std::uint64_t now_ = 0;
  std::uint64_t nextBufferAt_ = 0;
  platform::Speaker speaker_{platform::SpeakerConfig{}};
  std::array<float, 384> buffer_{};
  static constexpr std::uint64_t kNever = ~0ULL;
  std::uint64_t lastSoundAt_ = kNever;
  std::vector<HourFigures> perHour_;
};

TEST(LongRun, HoursOfEachAnimationHoldTheirRhythmAndNoMoreMemory) {
  constexpr int kHours = 3;
  struct Case {
    const char* label;
    void (*program)();
    long sleepsPerHour;
    long highClicksPerHour;
    long onsetsPerHour;
  };
  const Case cases[] = {
      // Four frames a second, each with a 10000 Hz click while drawing and a 3000 Hz one while
      // erasing. Drawing takes no virtual time, so each click lasts the speaker's shortest tone,
      // and the erasing click, at the same moment as the next frame's, is heard as one with it.
      {"the victory animation over the game-over screen",
       [] {
         GameState& s = State();
         s.PlayerNames[1] = "Ann";
         s.PlayerNames[2] = "Bob";
         s.PlayerTally = {0, 10, 6, 'A', 'B'};
         ShowGameOver();
         PlayVictoryAnimation();
       },
       4 * 3600, 4 * 3600, 4 * 3600},
      // A dot every 10 ms, silent.
      {"the star field of the welcome screen",
       [] {
         GameState& s = State();
         InitGraph(s.GraphDriver, s.GraphMode, "");
         ShowWelcomeScreen();
       },
       100 * 3600, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ResetGameState();
    platform::ResetServices();
    platform::Backend* previous = platform::InstalledBackend();
    Clockwork clock(kHours * 3600ULL * 1'000'000, kHours);
    platform::InstallBackend(&clock);
    c.program();
    platform::InstallBackend(previous);

    const auto& hours = clock.Hours();
    for (int h = 0; h < kHours; ++h) {
      SCOPED_TRACE("hour " + std::to_string(h + 1));
      const auto& hour = hours[static_cast<std::size_t>(h)];
      EXPECT_EQ(hour.sleeps, c.sleepsPerHour);
      EXPECT_EQ(hour.highClicks, c.highClicksPerHour);
      EXPECT_EQ(hour.soundOnsets, c.onsetsPerHour);
      // Memory is flat: what is held at the end of each hour is what was held after the first.
      EXPECT_EQ(hour.heapBytes, hours[0].heapBytes);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// At run time the program opens no file of its own, reads no environment variable of its own and
// uses no network.

struct Output {
  int status = -1;
  std::string text;
};

Output Shell(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> chunk{};
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) out.text.append(chunk.data(), n);
  out.status = pclose(pipe);
  return out;
}

bool Installed(const char* tool) { return Shell(std::string("command -v ") + tool + " >/dev/null").status == 0; }

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Files a program run may touch that are not its own: the dynamic loader's cache and libraries,
// and the kernel's views of the process and the machine.
bool SystemFile(const std::string& path) {
  static const char* const kPrefixes[] = {"/etc/ld.so.", "/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/",
                                          "/proc/", "/sys/", "/dev/null", "/dev/urandom"};
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* p) { return path.starts_with(p); });
}

const std::string kShortGame = KORVANEL_SOURCE_DIR "/tests/fuzz/seeds/tour.keys";

TEST(RunTime, AHeadlessGameOpensOnlySystemFilesAndNoSocket) {
  ASSERT_TRUE(Installed("strace")) << "strace is needed (scripts/setup --test installs it)";
  const std::string log =
      std::filesystem::temp_directory_path() / ("korvanel-strace-" + std::to_string(getpid()) + ".log");
  // (The leak checker of a sanitizer build cannot run under a tracer.)
  const Output run = Shell("ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=%file,%network -o " + log +
                           " " KORVANEL_HEADLESS_BIN " - < " + kShortGame);
  ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.text;
  const std::regex call(R"(^\d+\s+(\w+)\((.*)$)");
  const std::regex quoted("\"([^\"]*)\"");
  int files = 0;
  for (const std::string& line : LinesOf(ReadFile(log))) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    const std::string name = m[1];
    const std::string args = m[2];
    std::smatch path;
    if (name == "execve" || !std::regex_search(args, path, quoted)) {
      // The start of the program itself, or a call without a path: every network call is one.
      EXPECT_TRUE(name == "execve") << "not a file call: " << line;
      continue;
    }
    if (path[1].str().empty() && args.find("AT_EMPTY_PATH") != std::string::npos) continue;  // an open file's status
    ++files;
    EXPECT_TRUE(SystemFile(path[1])) << line;
  }
  EXPECT_GT(files, 0) << "strace saw the loader open the libraries";
  std::filesystem::remove(log);
}

// The watch library itself must tell the program's own calls apart: cat opens its argument itself.
TEST(RunTime, TheGameCallsNoGetenvOpenOrSocketOfItsOwn) {
  if (KORVANEL_SANITIZED) GTEST_SKIP() << "a preloaded library cannot come before the sanitizer's runtime";
  struct Case {
    const char* label;
    std::string command;
    bool callsOfItsOwn;
  };
  const Case cases[] = {
      {"cat, which opens its file itself", "/bin/cat /dev/null", true},
      {"the headless game", std::string(KORVANEL_HEADLESS_BIN) + " - < " + kShortGame, false},
  };
  for (const Case& c : cases) {
    const Output run = Shell("LD_PRELOAD=" KORVANEL_RUNTIME_WATCH " " + c.command);
    ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.text;
    std::string own;
    for (const std::string& line : LinesOf(run.text)) {
      if (line.starts_with("runtime-watch ") && line.ends_with(" from main")) own += line + "\n";
    }
    EXPECT_EQ(!own.empty(), c.callsOfItsOwn) << c.label << ":\n" << own;
  }
}

// Nothing in the real-window game even links to a way of reading a variable, a file or a socket:
// SDL and the C and C++ libraries do that, for themselves.
TEST(RunTime, TheWindowGameImportsNoFileEnvironmentOrNetworkCall) {
  const Output imports = Shell("nm -D --undefined-only --demangle " KORVANEL_GAME_BIN);
  ASSERT_EQ(WEXITSTATUS(imports.status), 0) << imports.text;
  const std::regex forbidden(
      R"(\b(getenv|secure_getenv|fopen|fopen64|freopen|open|open64|openat|__open_2|__open64_2|creat|opendir|)"
      R"(socket|connect|bind|getaddrinfo|gethostbyname|dlopen|system|popen)\b|basic_[io]?fstream|basic_filebuf|filesystem)");
  int symbols = 0;
  for (const std::string& line : LinesOf(imports.text)) {
    ++symbols;
    EXPECT_FALSE(std::regex_search(line, forbidden)) << line;
  }
  EXPECT_GT(symbols, 10);
}

// ---------------------------------------------------------------------------------------------
// Hardening of the normal build, as Debian's packages have it

TEST(Hardening, TheProgramsArePieWithFullRelroAndTheStackProtector) {
  if (!KORVANEL_HARDENED) GTEST_SKIP() << "the sanitizer, fuzz and Debug builds are not hardened";
  for (const char* binary : {KORVANEL_GAME_BIN, KORVANEL_HEADLESS_BIN}) {
    SCOPED_TRACE(binary);
    const std::string header = Shell(std::string("readelf -h ") + binary).text;
    const std::string dynamic = Shell(std::string("readelf -d ") + binary).text;
    const std::string segments = Shell(std::string("readelf -lW ") + binary).text;
    const std::string imports = Shell(std::string("nm -D --undefined-only ") + binary).text;
    EXPECT_NE(header.find("DYN (Position-Independent Executable file)"), std::string::npos) << header;
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS_1\).*\bPIE\b)"))) << "FLAGS_1 PIE";
    EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << "RELRO";
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*\bNOW\b)"))) << "BIND_NOW";
    EXPECT_NE(imports.find("__stack_chk_fail"), std::string::npos) << "stack protector";
    // Every compilation unit says how it was compiled (the build has debug information).
    int units = 0;
    for (const std::string& line : LinesOf(Shell(std::string("readelf --debug-dump=info ") + binary +
                                                 " | grep DW_AT_producer").text)) {
      if (line.find("GNU C") == std::string::npos) continue;
      ++units;
      for (const char* flag : {"-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection", "-fPI"}) {
        EXPECT_NE(line.find(flag), std::string::npos) << flag << " missing in " << line;
      }
    }
    EXPECT_GT(units, 10) << "compilation units with their flags";
  }
  // The tone log is written with snprintf: with _FORTIFY_SOURCE, the checked one. (The game itself
  // makes no libc call whose bounds the compiler cannot prove, so it has no checked calls.)
  EXPECT_NE(Shell("nm -D --undefined-only " KORVANEL_HEADLESS_BIN).text.find("__snprintf_chk"), std::string::npos);
}

// This file gets the same options as every other target of the build.
TEST(Hardening, EveryTargetIsCompiledWithTheHardeningDefines) {
  if (!KORVANEL_HARDENED) GTEST_SKIP() << "the sanitizer, fuzz and Debug builds are not hardened";
#if defined(_FORTIFY_SOURCE)
  EXPECT_EQ(_FORTIFY_SOURCE, 2);
#else
  ADD_FAILURE() << "_FORTIFY_SOURCE is not defined";
#endif
#if !defined(__SSP_STRONG__)
  ADD_FAILURE() << "not compiled with -fstack-protector-strong";
#endif
#if !defined(__PIE__)
  ADD_FAILURE() << "not compiled as position-independent code for an executable";
#endif
}

}  // namespace
