// Starting, waiting for and killing child processes with fork and exec.
#include "tests/e2e/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace e2e {

namespace {

// The children that run, for the signal handler: a fixed array, which it may read safely.
constexpr int kMaxChildren = 16;
// The handler can interrupt the program between any two steps, hence the volatile sig_atomic_t. A
// slot of 0 is free.
volatile sig_atomic_t children[kMaxChildren] = {};

void Remember(pid_t pid) {
  for (auto& slot : children) {
    if (slot == 0) {
      slot = pid;
      return;
    }
  }
}

// Called once the child has been reaped: its id may then go to another process, which the handler
// must not kill.
void Forget(pid_t pid) {
  for (auto& slot : children) {
    if (slot == pid) slot = 0;
  }
}

void KillChildren(int signal) {
  for (const auto& slot : children) {
    if (slot > 0) {
      // The negative id kills the child's whole group; the second call reaches a child that has
      // not yet made its group.
      kill(-slot, SIGKILL);
      kill(slot, SIGKILL);
    }
  }
  // _exit runs no destructors and flushes no streams, which a signal handler may not do. SIGTERM,
  // 15, gives 143.
  _exit(128 + signal);
}

}  // namespace

void KillChildrenOnSignal() {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, KillChildren);
}

double MillisSince(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void SleepMillis(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& logPath) {
  std::vector<char*> args;
  // The pointers refer to the caller's strings, which stay alive until execvp; the cast is needed
  // for its parameter type, and it does not change them.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  startedAt_ = Clock::now();
  pid_ = fork();
  if (pid_ > 0) Remember(pid_);
  // The parent leaves here, and so does a failed fork, whose -1 makes Started() false.
  if (pid_ != 0) return;
  // The child: its own process group, so that nothing it starts outlives a kill.
  setpgid(0, 0);
  for (const std::string& entry : environment) {
    // Splits at the first '=', so "A=b=c" sets A to "b=c"; an entry without one is skipped.
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = entry.substr(0, equals);
    const std::string value = entry.substr(equals + 1);
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  if (!logPath.empty()) {
    const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
  }
  execvp(args[0], args.data());
  // Reached only when execvp fails. _exit keeps the child from running the parent's cleanup; 127
  // is the shell's code for a command not found.
  _exit(127);
}

Process::~Process() {
  if (Started() && !exitCode_) Kill();
}

std::optional<int> Process::Poll() {
  if (exitCode_ || !Started()) return exitCode_;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs. Once it returns the id the child is
  // reaped, and exitCode_ stops later calls from waiting again.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  endedAt_ = Clock::now();
  Forget(pid_);
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode_;
}

std::optional<int> Process::Wait(int timeoutMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Polls before it looks at the clock, so a timeout of 0 still checks once.
    if (const auto code = Poll()) return code;
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Process::Kill() {
  if (!Started() || exitCode_) return;
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int status = 0;
  // Reaps the child, so that no zombie stays; SIGKILL cannot be caught, so the wait has no time
  // limit.
  waitpid(pid_, &status, 0);
  Forget(pid_);
  endedAt_ = Clock::now();
  exitCode_ = 128 + SIGKILL;
}

std::vector<std::string> ThreadNames(pid_t pid) {
  std::vector<std::string> names;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  return names;
}

std::optional<int> RunTool(const std::vector<std::string>& argv, int timeoutMs) {
  Process tool(argv);
  if (!tool.Started()) return std::nullopt;
  // On a timeout the destructor of tool kills it on return.
  return tool.Wait(timeoutMs);
}

}  // namespace e2e
