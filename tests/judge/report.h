// The results of the real-window checks, one line each as they are known: "ok" or "FAIL", the
// lane (one game run), the check and what was measured or what went wrong. scripts/test-window
// counts the lines.
#pragma once

#include <string>

namespace judge {

class Report {
 public:
  explicit Report(std::string lane) : lane_(std::move(lane)) {}

  void Pass(const std::string& check, const std::string& detail = "");
  void Fail(const std::string& check, const std::string& reason);
  int Failures() const { return failures_; }

 private:
  std::string lane_;
  int failures_ = 0;
};

}  // namespace judge
