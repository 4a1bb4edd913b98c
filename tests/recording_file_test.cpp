// The recording's file as a careless or hostile user meets it: `korvanel --record` aimed at what is
// already there destroys nothing when no game starts, refuses what is not a recording, a link, a
// folder, a pipe nobody reads and a file another game writes; a killed game ends with 128 + N and
// its recording says so and replays; a reader that goes and a disk that fills leave whole lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/main_loop.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/recording/recorder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct Ended {
  int code = -1;  // the exit code; 128 + N when killed by signal N; -1 when it had to be killed
  std::string err;
};

// A child running a program, its standard error in a file, killed if it outlives `limit`.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& errFile)
      : errFile_(errFile) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    clearenv();
    for (const std::string& variable : env) putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }

  void Signal(int signal) const { kill(pid_, signal); }

  Ended Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        return Ended{-1, ReadText(errFile_)};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Ended{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadText(errFile_)};
  }

 private:
  pid_t pid_ = -1;
  fs::path errFile_;
};

class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korvanel-record-file-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The window game with no display at all, or on SDL's offscreen driver: a window that needs no
  // display, so that a game runs (and waits) here too.
  Child Game(const std::vector<std::string>& args, bool display) {
    std::vector<std::string> argv{KORVANEL_GAME_BIN, "--mute"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + dir_.string()};
    if (display) env.push_back("SDL_VIDEODRIVER=offscreen");
    return Child(argv, env, dir_ / "err.txt");
  }

  // Waits until the recording shows that the game has started.
  bool Started(const fs::path& recording) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (ReadText(recording).find("\ndisplay 1 1\n") == std::string::npos) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // into the welcome screen's animation
    return true;
  }

  Ended Replay(const fs::path& recording) {
    Child replay({KORVANEL_HEADLESS_BIN, "--replay", recording.string()}, {}, dir_ / "replay-err.txt");
    return replay.Wait();
  }

  fs::path dir_;
};

constexpr const char* kEarlier = "korvanel-recording 1\n# an earlier game, to be kept\nstart 2026-12-22 12:00:00\n";

// What is there when `--record` is given and no game can start (no display): each is left exactly
// as it was, and all but an earlier recording are refused before the game starts.
TEST_F(RecordFile, WhatIsThereStaysAsItWasWhenNoGameStarts) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // the path given to --record
    int code;
    const char* said;
  };
  const Case cases[] = {
      {"an earlier recording", [](const fs::path& d) { WriteText(d / "game.rec", kEarlier); return d / "game.rec"; }, 1,
       "no game was played, so the recording in "},
      {"notes that are not a recording",
       [](const fs::path& d) { WriteText(d / "game.rec", "my notes\n"); return d / "game.rec"; }, 73,
       "it holds something other than a recording, and is left as it is"},
      {"a link to a file elsewhere",
       [](const fs::path& d) {
         WriteText(d / "elsewhere", kEarlier);
         fs::create_symlink(d / "elsewhere", d / "game.rec");
         return d / "game.rec";
       },
       73, "it is a symbolic link"},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "game.rec"); return d / "game.rec"; }, 73,
       "it is a folder"},
      {"a FIFO that nothing reads",
       [](const fs::path& d) { mkfifo((d / "game.rec").c_str(), 0600); return d / "game.rec"; }, 73,
       "it is a pipe that nothing reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path path = c.make(dir_);
    const bool regular = fs::is_regular_file(path);
    const std::string before = regular ? ReadText(path) : "";
    const Ended ended = Game({"--record", path.string()}, false).Wait();
    EXPECT_EQ(ended.code, c.code) << ended.err;
    EXPECT_NE(ended.err.find(c.said), std::string::npos) << ended.err;
    if (regular) {
      EXPECT_EQ(ReadText(path), before);
    }
    if (fs::exists(dir_ / "elsewhere")) {
      EXPECT_TRUE(fs::is_symlink(path));
      EXPECT_EQ(ReadText(dir_ / "elsewhere"), kEarlier);
    }
  }
}

// A second game aimed at the file a first game is writing is refused and leaves it alone; an
// earlier recording is replaced once a game starts, and the game says so.
TEST_F(RecordFile, ASecondGameIsRefusedAndAnEarlierRecordingIsReplacedSayingSo) {
  const fs::path path = dir_ / "game.rec";
  WriteText(path, kEarlier);
  Child first = Game({"--record", path.string()}, true);
  ASSERT_TRUE(Started(path)) << ReadText(dir_ / "err.txt");
  const std::string written = ReadText(path);
  EXPECT_EQ(written.find("an earlier game"), std::string::npos) << written;

  Child second(std::vector<std::string>{KORVANEL_GAME_BIN, "--mute", "--record", path.string()},
               {"SDL_VIDEODRIVER=offscreen"}, dir_ / "second-err.txt");
  const Ended refused = second.Wait();
  EXPECT_EQ(refused.code, 73);
  EXPECT_NE(refused.err.find("another game is recording to it"), std::string::npos) << refused.err;
  EXPECT_TRUE(ReadText(path).starts_with(written));

  first.Signal(SIGTERM);
  const Ended ended = first.Wait();
  EXPECT_EQ(ended.code, 143);
  EXPECT_NE(ended.err.find("replacing the earlier recording in "), std::string::npos) << ended.err;
}

// Killed while it plays, the game ends with 128 + the signal, not as Esc or a closed window would,
// and its recording ends with that code after every reading it held back: it replays to the end.
TEST_F(RecordFile, ASignalEndsTheGameWith128PlusNAndTheRecordingSaysSo) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path path = dir_ / ("game-" + std::to_string(signal) + ".rec");
    Child game = Game({"--record", path.string()}, true);
    ASSERT_TRUE(Started(path)) << ReadText(dir_ / "err.txt");
    const auto sent = Clock::now();
    game.Signal(signal);
    const Ended ended = game.Wait();
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(2));
    EXPECT_EQ(ended.code, 128 + signal) << ended.err;
    const std::string text = ReadText(path);
    EXPECT_TRUE(std::regex_search(text, std::regex("\nend \\d+ " + std::to_string(128 + signal) + "\n$"))) << text;
    const Ended replayed = Replay(path);
    EXPECT_EQ(replayed.code, 128 + signal) << replayed.err;
  }
}

// The game on the headless backend, recorded into `sink`: the whole 5 × 5 game to its Esc.
int RecordHumanGame(platform::recording::LineSink sink, std::string& err) {
  std::ifstream keys(fs::path(KORVANEL_SOURCE_DIR) / "tests/e2e/human_5x5.keys");
  std::ostringstream script;
  script << keys.rdbuf();
  std::ostringstream messages;
  std::unique_ptr<platform::recording::RecordingBackend> recorder;
  const auto program = [&] {
    recorder = std::make_unique<platform::recording::RecordingBackend>(platform::CurrentBackend(), sink, "game.rec",
                                                                       messages);
    recorder->Begin("test", "2026-12-22 12:00:00");
    platform::InstallBackend(recorder.get());
    RunGame();
  };
  const platform::headless::RunResult run = platform::headless::Run(script.str(), program);
  const int code = recorder->NoteExit(run.exitCode);
  err = messages.str();
  return code;
}

// A pipe whose reader has gone is a write error like a full disk: the game plays on to its end and
// says that the recording is incomplete, instead of dying of SIGPIPE.
TEST_F(RecordFile, APipeWhoseReaderGoesIsAWriteError) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  platform::recording::LineSink sink = platform::recording::FileSink("/dev/fd/" + std::to_string(fds[1]), error);
  ASSERT_TRUE(sink) << error;
  close(fds[1]);
  close(fds[0]);
  std::string err;
  EXPECT_EQ(RecordHumanGame(sink, err), platform::recording::kIncompleteRecording);
  EXPECT_NE(err.find("is incomplete"), std::string::npos) << err;
}

// A disk that fills mid-line (here a file-size limit) leaves only whole lines, so the recording
// replays up to its last one instead of being refused.
TEST_F(RecordFile, AFullDiskLeavesWholeLinesThatReplay) {
  const fs::path path = dir_ / "game.rec";
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // past the limit a write fails with EFBIG instead of killing
    const rlimit limit{3001, 3001};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    platform::recording::LineSink sink = platform::recording::FileSink(path.string(), error);
    std::string err;
    _exit(sink ? RecordHumanGame(sink, err) : 99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), platform::recording::kIncompleteRecording);
  const std::string text = ReadText(path);
  EXPECT_LE(text.size(), 3001u);
  EXPECT_GT(text.size(), 2000u);
  EXPECT_TRUE(text.ends_with("\n")) << text.substr(text.size() - 40);
  const Ended replayed = Replay(path);
  EXPECT_EQ(replayed.code, 3) << replayed.err;  // replayed up to its last line, which is no end
}

}  // namespace
