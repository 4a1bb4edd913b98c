// build/korvanel-headless --replay on recordings and targets as a stranger could make them: each
// ends with its exit code, in bounded memory and time, with printable messages, and leaves what it
// must not touch as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/runner.h"
#include "platform/recording/replay.h"
#include "tests/reliability/shell.h"

namespace {

namespace fs = std::filesystem;
namespace recording = platform::recording;
using reliability::ReadFile;

// A whole recorded run: the welcome screen, Esc after three seconds.
const std::string kHeader = "korvanel-recording 1\n# made by korvanel\nstart 2026-12-22 12:00:00\n";
const std::string kWelcome = "display 1 1\ntime 2 12:00:00.00\nkey 601 3001.000 27 0\n";
const std::string kGood = kHeader + kWelcome + "end 654 0\n";

// Memory a replay may take whatever the recording says: the game and its frames need some 30 MB.
constexpr long kMemoryBoundKb = 120 * 1024;
// The address space a child gets where no sanitizer reserves its own (it would need terabytes).
constexpr rlim_t kAddressSpace = 768u << 20;

struct Child {
  int code = -1;  // the exit code; 128 + the signal when killed by one
  std::string err;
  long peakRssKb = 0;
  double seconds = 0;
};

// The replay under a wall-clock alarm, so that one that blocks or spins fails the test at once.
Child Replay(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[1]);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    if (!KORVANEL_SANITIZED) {
      const rlimit limit{kAddressSpace, kAddressSpace};
      setrlimit(RLIMIT_AS, &limit);
    }
    alarm(KORVANEL_SANITIZED ? 300 : 60);
    std::vector<char*> argv{const_cast<char*>(KORVANEL_HEADLESS_BIN)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  Child child;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) child.err.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  child.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  child.peakRssKb = usage.ru_maxrss;
  child.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return child;
}

std::string WithCrlf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// 2 KB of `time` lines, each a million readings: a million entries per line if they were expanded.
std::string HugeRepeats() {
  std::string text = kHeader + "display 1 1\n";
  for (std::uint64_t step = 2; text.size() < 2048; step += 1'000'000) {
    text += "time " + std::to_string(step) + " 12:00:00.00 1000000\n";
  }
  return text;
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("replay-hardening-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

 public:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::FILE* file = std::fopen(Path(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  fs::path dir_;
};

struct Hostile {
  const char* name;
  std::string recording;  // written as game.rec unless `plant` makes it otherwise
  std::vector<std::string> args;  // after --replay game.rec; "@" stands for the test's folder
  int code;
  std::vector<std::string> said;  // parts of standard error
  std::function<void(Folder&)> plant = nullptr;
  std::function<void(Folder&)> untouched = nullptr;  // checks what must stay as it was
};

class HostileRecordings : public Folder {};

TEST_F(HostileRecordings, EndWithTheirCodeInBoundedMemoryAndTimeAndTouchNothing) {
  const std::string key42 = kHeader + "display 1 1\ntime 2 12:00:00.00\nend 300 42\n";
  const std::string victim = "the victim's own file\n";
  const std::vector<Hostile> cases{
      {"a whole recording", kGood, {"--final", "@/final.png"}, 0, {}},
      {"a start without its date", kHeader.substr(0, kHeader.rfind("start")) + "start\n" + kWelcome + "end 654 0\n",
       {}, recording::kBadRecording, {"line 3: `start` wants the date and time"}},
      {"2 KB of huge repeats", HugeRepeats(), {}, recording::kReplayParted,
       {"line 5 has a reading of the time of day in a call that takes none"}},
      {"a key at a far step", kHeader + "display 1 1\ntime 2 12:00:00.00\nkey 999999999999 3001.000 27 0\n", {},
       recording::kReplayLimit,
       {"line 6 is at step 999999999999, past the 7200000 calls that the time limit of 3600000 ms allows",
        "the time limit of 3600000 ms is reached"}},
      {"escape bytes in a bad line", kHeader + "display 1 1\ntime 2 \x1b]0;owned\x07\x1b[2J\xff\x7f\n", {},
       recording::kBadRecording, {"line 5: the time of day wants HH:MM:SS.CC, not \\x1b]0;owned\\x07\\x1b[2J\\xff\\x7f"}},
      {"escape bytes in a field", kHeader + "display 1 \x1b[2J\n", {}, recording::kBadRecording,
       {"line 4: whether it opened wants a whole number up to 1, not \\x1b[2J"}},
      {"negative fields of a time of day", kHeader + "display 1 1\ntime 2 -1:-1:-1.-1\n", {}, recording::kBadRecording,
       {"line 5: the time of day wants HH:MM:SS.CC, not -1:-1:-1.-1"}},
      {"a leap second", kHeader + "display 1 1\ntime 2 23:59:60.00\nkey 601 3001.000 27 0\nend 654 0\n", {}, 0, {}},
      {"CRLF line ends", WithCrlf(kGood), {}, 0, {}},
      {"a last line cut off", kHeader + kWelcome + "end 65", {}, recording::kRecordingRanOut,
       {"the last line (line 7) is cut off"}},
      // The game ended itself with 42 there in the recorded run, where the replay delays: parted,
      // and the picture where it parted replaces the link planted in --shots, not its target.
      {"an end with the game's own code inside a call, a link planted in --shots", key42, {"--shots", "@/shots"},
       recording::kReplayParted, {"line 6 ends the game with exit code 42, which only the game's own end gives"},
       [&](Folder& f) {
         fs::create_directories(f.Path("shots"));
         f.Write("outside", victim);
         fs::create_symlink(f.Path("outside"), f.Path("shots/parted.png"));
       },
       [&](Folder& f) {
         EXPECT_EQ(ReadFile(f.Path("outside")), victim);
         EXPECT_FALSE(fs::is_symlink(f.Path("shots/parted.png")));
         EXPECT_EQ(ReadFile(f.Path("shots/parted.png")).substr(1, 3), "PNG");
       }},
      {"an end from outside inside a call (SIGTERM)", kHeader + "display 1 1\ntime 2 12:00:00.00\nend 300 143\n", {}, 143, {}},
      {"an end from outside where a reading was due (SIGINT)", kHeader + "display 1 1\nend 2 130\n", {}, 130, {}},
      {"an end with the game's own code where a reading was due", kHeader + "display 1 1\nend 2 74\n", {},
       recording::kReplayParted, {"(line 5, step 2) is the end of the game, not that"}},
      {"a FIFO in --shots where a picture goes", key42, {"--shots", "@/shots"}, platform::headless::kOutputError,
       {"parted.png: not a regular file"},
       [](Folder& f) {
         fs::create_directories(f.Path("shots"));
         ASSERT_EQ(mkfifo(f.Path("shots/parted.png").c_str(), 0600), 0);
       },
       [](Folder& f) { EXPECT_TRUE(fs::is_fifo(f.Path("shots/parted.png"))); }},
      {"a FIFO as the recording", "", {}, recording::kNoRecording, {"cannot read the recording", "not a regular file"},
       [](Folder& f) { ASSERT_EQ(mkfifo(f.Path("game.rec").c_str(), 0600), 0); }},
      {"a folder as the recording", "", {}, recording::kNoRecording, {"cannot read the recording", "a folder"},
       [](Folder& f) { fs::create_directories(f.Path("game.rec")); }},
      {"no recording", "", {}, recording::kNoRecording, {"cannot read the recording", "No such file or directory"},
       [](Folder&) {}},
      {"--final named as a picture of --shots", kGood, {"--shots", "@/shots", "--final", "@/shots/wait-2.png"},
       platform::headless::kUsageError, {"--final names the file of shot wait-2 in --shots"}},
      {"--final and --tones one file", kGood, {"--final", "@/out", "--tones", "@/out"}, platform::headless::kUsageError,
       {"--final and --tones name the same file"},
       [&](Folder& f) { f.Write("out", victim); }, [&](Folder& f) { EXPECT_EQ(ReadFile(f.Path("out")), victim); }},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.plant) {
      c.plant(*this);
    }
    if (!fs::exists(Path("game.rec")) && !fs::is_symlink(Path("game.rec")) && !c.recording.empty()) {
      Write("game.rec", c.recording);
    }
    std::vector<std::string> args{"--replay", Path("game.rec")};
    for (std::string arg : c.args) args.push_back(arg.starts_with("@") ? dir_.string() + arg.substr(1) : arg);
    const Child child = Replay(args);
    EXPECT_EQ(child.code, c.code) << child.err;
    for (const std::string& part : c.said) EXPECT_NE(child.err.find(part), std::string::npos) << part << " in\n" << child.err;
    for (const char byte : child.err) {
      const auto b = static_cast<unsigned char>(byte);
      ASSERT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7f)) << "a raw byte " << int{b} << " in\n" << child.err;
    }
    EXPECT_LT(child.peakRssKb, kMemoryBoundKb);
    // Every case ends within milliseconds: the far step's 720,003 calls to its time limit take 9 ms
    // here and 30 ms under the sanitizers. Seconds would be a spin or a wait.
    EXPECT_LT(child.seconds, KORVANEL_SANITIZED ? 120 : 20);
    if (c.untouched) c.untouched(*this);
  }
}

}  // namespace

namespace {

// The window game refuses a recording it cannot open as the headless replay does: 66, the reason,
// and the name quoted, before any window is opened.
TEST_F(Folder, BothProgramsRefuseARecordingTheyCannotOpenWithTheSameCode) {
  fs::create_directories(Path("folder.rec"));
  for (const std::string& name : {Path("missing.rec"), Path("folder.rec"), Path("escape\x1b[2J.rec")}) {
    for (const char* program : {KORVANEL_GAME_BIN, KORVANEL_HEADLESS_BIN}) {
      SCOPED_TRACE(std::string(program) + " " + name);
      const reliability::Output out = reliability::Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy " +
                                                         std::string(program) + " --replay '" + name + "'");
      EXPECT_EQ(out.ExitCode(), recording::kNoRecording) << out.text;
      EXPECT_NE(out.text.find(": cannot read the recording "), std::string::npos) << out.text;
      EXPECT_EQ(out.text.find('\x1b'), std::string::npos) << out.text;
      EXPECT_NE(out.text.find(name.ends_with("folder.rec") ? "a folder" : "No such file"), std::string::npos) << out.text;
    }
  }
}

}  // namespace
