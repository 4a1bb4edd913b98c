// Result lines on standard output, flushed at once so that a lane that hangs has said how far it got.
#include "tests/judge/report.h"

#include <cstdio>

namespace judge {

void Report::Pass(const std::string& check, const std::string& detail) {
  std::printf("ok   %s: %s%s%s\n", lane_.c_str(), check.c_str(), detail.empty() ? "" : " -- ", detail.c_str());
  std::fflush(stdout);
}

void Report::Fail(const std::string& check, const std::string& reason) {
  ++failures_;
  std::printf("FAIL %s: %s: %s\n", lane_.c_str(), check.c_str(), reason.c_str());
  std::fflush(stdout);
}

}  // namespace judge
