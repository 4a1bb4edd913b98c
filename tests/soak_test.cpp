// The soak's own check: its games run in forked jobs, and the sanitizer build's leak check must
// look at those too. A leak planted in each job must fail the soak; the soak's sound games must not.
#include <gtest/gtest.h>

#include <string>

#include "tests/reliability/shell.h"

namespace {

reliability::Output Soak(const std::string& options) {
  return reliability::Shell("ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 " + std::string(KORVANEL_SOAK_BIN) +
                            " --games 6 --jobs 2 " + options);
}

TEST(Soak, ItsJobsLeakCheckFindsALeakPlantedInEach) {
  if (!KORVANEL_SANITIZED) GTEST_SKIP() << "the leak check is in the sanitizer build (build-asan/)";
  const reliability::Output clean = Soak("");
  EXPECT_EQ(clean.ExitCode(), 0) << clean.text;
  const reliability::Output leaking = Soak("--plant-leak");
  EXPECT_NE(leaking.ExitCode(), 0) << leaking.text;
  EXPECT_NE(leaking.text.find("LeakSanitizer: detected memory leaks"), std::string::npos) << leaking.text;
  EXPECT_NE(leaking.text.find("a job died"), std::string::npos) << leaking.text;
}

}  // namespace
