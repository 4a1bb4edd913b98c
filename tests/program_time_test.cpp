// The Delay's catch-up: a Delay that ends late is made up by the next one, within the carry bound.
#include "platform/program_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::ProgramTime;

constexpr std::uint64_t kCarry = 10'000;

// A Delay of `ms` starting at clock `start` that ends `lateBy` after its deadline.
struct Step {
  std::uint64_t start;
  int ms;
  std::uint64_t lateBy;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::uint64_t expectedDeadlineOfLast;
  std::uint64_t expectedLateAfter;
};

class ProgramTimeTest : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramTimeTest, DeadlinesFollowTheProgramsTime) {
  const Case& c = GetParam();
  ProgramTime time;
  std::uint64_t deadline = 0;
  for (const Step& step : c.steps) {
    deadline = time.Deadline(step.start, step.ms);
    // A Delay already due when it starts ends at its start.
    time.Ended(deadline, std::max(step.start, deadline) + step.lateBy, kCarry);
  }
  EXPECT_EQ(deadline, c.expectedDeadlineOfLast);
  EXPECT_EQ(time.LateMicros(), c.expectedLateAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, ProgramTimeTest,
    ::testing::Values(
        // 200 ms tones one after the other: the one that ended 6 ms late is made up by the next.
        Case{"LateMadeUp", {{0, 200, 6000}, {206'000, 200, 0}}, 400'000, 0},
        // Lateness beyond what the audio path can place: the program's time starts afresh.
        Case{"StallStartsAfresh", {{0, 200, 50'000}, {250'000, 200, 0}}, 450'000, 0},
        // Exactly the bound is still made up.
        Case{"AtTheBound", {{0, 100, kCarry}, {110'000, 100, 0}}, 200'000, 0},
        // A Delay shorter than what is owed ends at once and leaves the rest owed.
        Case{"ShorterThanOwed", {{0, 100, 8000}, {108'000, 3, 0}}, 103'000, 5000},
        // A Delay of 0 or below owes nothing new and changes nothing owed.
        Case{"ZeroAndNegative", {{0, 50, 4000}, {54'000, 0, 0}, {54'000, -5, 0}}, 50'000, 4000}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ProgramTime, WaitingForAKeyOwesNothing) {
  ProgramTime time;
  time.Ended(100'000, 107'000, kCarry);
  EXPECT_EQ(time.Now(107'000), 100'000u);
  time.Forget();
  EXPECT_EQ(time.Now(500'000), 500'000u);
}

}  // namespace
