// Child processes of the real-window tests: the game under test and the X tools, started with
// their own environment, waited for with a time limit, and never left behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

// Milliseconds from `since` to now.
double MillisSince(Clock::time_point since);
void SleepMillis(int ms);

class Process {
 public:
  // Starts `argv` with the current environment plus `environment` ("NAME=value" sets, "NAME="
  // alone removes); its standard output and error go to `logPath` ("" keeps them).
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
          const std::string& logPath = "");
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Kills the process if it still runs.
  ~Process();

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  Clock::time_point StartedAt() const { return startedAt_; }

  // The exit code once the process has ended (128 + signal when killed), none while it runs.
  std::optional<int> Poll();
  // Waits at most `timeoutMs` for the end.
  std::optional<int> Wait(int timeoutMs);
  // When Poll or Wait first saw the end.
  Clock::time_point EndedAt() const { return endedAt_; }
  void Kill();

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  Clock::time_point startedAt_;
  Clock::time_point endedAt_;
};

// The names of the threads of a running process (from /proc), empty when it is gone.
std::vector<std::string> ThreadNames(pid_t pid);

// On SIGTERM, SIGINT or SIGHUP, kills every child still running, then ends: a test run that is
// stopped from outside leaves no game behind.
void KillChildrenOnSignal();

// Runs a short-lived tool to its end (at most `timeoutMs`); its exit code, or none on timeout.
std::optional<int> RunTool(const std::vector<std::string>& argv, int timeoutMs = 10000);

}  // namespace e2e
