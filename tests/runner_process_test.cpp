// build/korvanel-headless as a process under hostile conditions: thousands of shots, writes that
// fail (a full disk, a file-size limit, a device node given as the output), and a closed standard
// input. Each child runs the game itself, so the script is what the game would see.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/runner.h"

namespace {

namespace fs = std::filesystem;

struct Child {
  int code = -1;       // the exit code; 128 + the signal when killed by one
  std::string err;     // its standard error
  long peakRssKb = 0;  // its largest resident set
};

struct Spawn {
  std::vector<std::string> args;     // after the program name
  std::optional<std::string> input;  // standard input's text; none: standard input closed
  std::optional<rlim_t> fileSizeLimit;
};

// Runs build/korvanel-headless with `spawn`, its standard error read through a pipe (a file would
// fall under the file-size limit too).
Child RunBinary(const Spawn& spawn) {
  const fs::path dir = testing::TempDir();
  const fs::path inputPath = dir / ("runner-process-input-" + std::to_string(getpid()));
  if (spawn.input) std::ofstream(inputPath, std::ios::binary) << *spawn.input;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[1]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    if (spawn.input) {
      const int in = open(inputPath.c_str(), O_RDONLY);
      dup2(in, STDIN_FILENO);
      close(in);
    } else {
      close(STDIN_FILENO);
    }
    if (spawn.fileSizeLimit) {
      const rlimit limit{*spawn.fileSizeLimit, *spawn.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing
    }
    // AddressSanitizer's quarantine would hold freed frames and hide whether memory stays flat.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=1").c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(KORVANEL_HEADLESS_BIN)};
    for (const std::string& arg : spawn.args) argv.push_back(const_cast<char*>(arg.c_str()));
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
  return child;
}

std::string Shots(int count) {
  std::string script;
  for (int i = 0; i < count; ++i) script += "shot s" + std::to_string(i) + "\n";
  return script + "key <Esc>\n";
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two builds' runs of the same test apart.
    dir_ = fs::path(testing::TempDir()) /
           ("runner-process-" + std::to_string(getpid()) + "-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// ---- Memory stays flat whatever the number of shots --------------------------------------------

struct ShotsCase {
  const char* name;
  int many;
  bool written;  // with --shots
};
void PrintTo(const ShotsCase& c, std::ostream* out) { *out << c.name; }

class ManyShots : public Folder, public ::testing::WithParamInterface<ShotsCase> {};

TEST_P(ManyShots, NeedNoMoreMemoryThanOne) {
  const auto run = [&](int count) {
    std::vector<std::string> args{"-"};
    if (GetParam().written) args.insert(args.end(), {"--shots", Path("shots-" + std::to_string(count))});
    return RunBinary({args, Shots(count), std::nullopt});
  };
  const Child one = run(1);
  const Child many = run(GetParam().many);
  ASSERT_EQ(one.code, 0) << one.err;
  ASSERT_EQ(many.code, 0) << many.err;
  // Each frame kept would take 300 KB: 300 of them 90 MB.
  EXPECT_LT(many.peakRssKb - one.peakRssKb, 20 * 1024) << one.peakRssKb << " KB for one shot, " << many.peakRssKb
                                                        << " KB for " << GetParam().many;
  if (GetParam().written) {
    EXPECT_TRUE(fs::exists(Path("shots-" + std::to_string(GetParam().many)) + "/s299.png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Runner, ManyShots,
                         ::testing::Values(ShotsCase{"Dropped", 5000, false}, ShotsCase{"Written", 300, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A write that fails leaves what was there ---------------------------------------------------

enum class Target { kFile, kSymlinkToFile, kFullDevice };

struct FailedWriteCase {
  const char* name;
  Target target;
  const char* option;  // --final or --tones
};
void PrintTo(const FailedWriteCase& c, std::ostream* out) { *out << c.name; }

class FailedWrite : public Folder, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, IsAnOutputErrorAndRemovesNothing) {
  const std::string file = Path("old.out");
  const std::string oldBytes = "what was there before the run\n";
  std::ofstream(file, std::ios::binary) << oldBytes;
  std::string target = file;
  std::optional<rlim_t> limit = 0;  // every write to a regular file fails, as on a full disk
  if (GetParam().target == Target::kSymlinkToFile) {
    target = Path("link.out");
    fs::create_symlink(file, target);
  } else if (GetParam().target == Target::kFullDevice) {
    target = Path("full");  // the device /dev/full is, made here so that a failure harms nothing
    if (mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod needs root";
    limit.reset();
  }

  const Child child = RunBinary({{"-", GetParam().option, target}, "key <Esc>\n", limit});
  EXPECT_EQ(child.code, platform::headless::kOutputError) << child.err;
  EXPECT_NE(child.err.find("cannot write"), std::string::npos) << child.err;

  std::ifstream kept(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), oldBytes);
  struct stat info{};
  ASSERT_EQ(lstat(target.c_str(), &info), 0) << target << " was removed";
  switch (GetParam().target) {
    case Target::kFile: EXPECT_TRUE(S_ISREG(info.st_mode)); break;
    case Target::kSymlinkToFile: EXPECT_TRUE(S_ISLNK(info.st_mode)); break;
    case Target::kFullDevice: EXPECT_TRUE(S_ISCHR(info.st_mode)); break;
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left.size(), GetParam().target == Target::kFile ? 1u : 2u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Runner, FailedWrite,
    ::testing::Values(FailedWriteCase{"FinalPngOverAFile", Target::kFile, "--final"},
                      FailedWriteCase{"FinalPngOverASymlink", Target::kSymlinkToFile, "--final"},
                      FailedWriteCase{"FinalPngToAFullDevice", Target::kFullDevice, "--final"},
                      FailedWriteCase{"ToneLogOverAFile", Target::kFile, "--tones"},
                      FailedWriteCase{"ToneLogToAFullDevice", Target::kFullDevice, "--tones"}),
    [](const auto& info) { return std::string(info.param.name); });

// A link at an output's name is replaced, never followed: whoever can plant one in a folder must
// not make the runner write elsewhere.
TEST_F(Folder, AWriteOverASymlinkReplacesTheLinkAndLeavesItsTarget) {
  const std::string file = Path("tones.txt");
  std::ofstream(file) << "old\n";
  fs::create_symlink(file, Path("link.txt"));
  const std::string script = "key <Esc>\n";
  const Child child = RunBinary({{"-", "--tones", Path("link.txt")}, script, std::nullopt});
  ASSERT_EQ(child.code, 0) << child.err;
  EXPECT_FALSE(fs::is_symlink(Path("link.txt")));
  EXPECT_GT(fs::file_size(Path("link.txt")), 4u);  // the welcome's fanfare
  std::ifstream kept(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old\n");
}

// ---- A script that cannot be read --------------------------------------------------------------

TEST(RunnerInput, AClosedStandardInputIsAUsageErrorThatSaysWhy) {
  const Child child = RunBinary({{"-"}, std::nullopt, std::nullopt});
  EXPECT_EQ(child.code, platform::headless::kUsageError) << child.err;
  EXPECT_NE(child.err.find("cannot read the script from standard input"), std::string::npos) << child.err;
}

}  // namespace
