// The valgrind filter of scripts/test-reliability must file as ours a fault that shows only deep in
// a library's stack: bytes never written, handed to the C library's output (planted_fault.c).
#include <gtest/gtest.h>

#include <string>

#include "tests/reliability/shell.h"

namespace {

TEST(ValgrindFilter, FindsOurFaultSixFramesBelowALibraryCall) {
  if (KORVANEL_SANITIZED) GTEST_SKIP() << "valgrind cannot run a sanitizer build";
  if (reliability::Shell("command -v valgrind").ExitCode() != 0) GTEST_SKIP() << "scripts/setup --test installs valgrind";
  const std::string log = testing::TempDir() + "/planted-fault-valgrind.log";
  const reliability::Output run = reliability::Shell(
      "valgrind --track-origins=yes --num-callers=40 --fullpath-after= --log-file=" + log + " " KORVANEL_PLANTED_FAULT);
  ASSERT_EQ(run.ExitCode(), 0) << run.text;
  const std::string stack = reliability::ReadFile(log);
  ASSERT_NE(stack.find("Syscall param write(buf) points to uninitialised byte(s)"), std::string::npos) << stack;

  const reliability::Output filtered =
      reliability::Shell("perl " KORVANEL_SOURCE_DIR "/tests/reliability/valgrind-filter " KORVANEL_SOURCE_DIR " < " + log);
  EXPECT_EQ(filtered.ExitCode(), 1) << filtered.text;
  EXPECT_NE(filtered.text.find("OURS: Syscall param write(buf)"), std::string::npos) << filtered.text;
  EXPECT_NE(filtered.text.find("1 error(s) or leak(s) of our own"), std::string::npos) << filtered.text;
}

}  // namespace
