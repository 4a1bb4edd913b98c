// The run-time services the game leans on: the reseed rule of Randomize, the range of Random,
// UpCase and Str.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/crt.h"
#include "platform/headless/headless.h"

namespace {

// Runs the random-number tests inside headless programs, whose virtual clock supplies the seed,
// and calls UpCase and Str directly. Randomize seeds from the time of day in hundredths of a
// second, so a repeated sequence shows the same hundredth and a new one shows that the clock moved
// on.
TEST(Randomize, BeforeTheClockMovesRestartsTheSameSequence) {
  platform::headless::Options at;
  at.startTime = {10, 20, 30, 40};
  std::vector<int> first, again, later;
  platform::headless::Run("", [&] {
    Randomize();  // reads 10:20:30.40, the clock moves 1 ms
    for (int i = 0; i < 5; ++i) first.push_back(Random(1000));
    Randomize();  // still 10:20:30.40
    for (int i = 0; i < 5; ++i) again.push_back(Random(1000));
    Delay(20);
    Randomize();  // 10:20:30.42
    for (int i = 0; i < 5; ++i) later.push_back(Random(1000));
  }, at);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, later);
}

TEST(Random, CoversItsWholeRangeAndNothingElse) {
  for (int n : {1, 2, 3, 9, 16, 1000}) {
    SCOPED_TRACE(n);
    std::set<int> seen;
    platform::headless::Run("", [&] {
      Randomize();
      // Each value is expected 200 times, so a missing one points to a wrong range, not bad luck.
      for (int i = 0; i < 200 * n; ++i) seen.insert(Random(n));
    });
    // With n distinct values, smallest 0 and largest n - 1, none in between can be missing.
    EXPECT_EQ(static_cast<int>(seen.size()), n);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), n - 1);
  }
}

TEST(UpCase, ChangesOnlyTheLowerCaseLetters) {
  for (int ch = 0; ch < 256; ++ch) {
    const auto c = static_cast<unsigned char>(ch);
    const int expected = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
    EXPECT_EQ(UpCase(c), expected) << ch;
  }
}

TEST(Str, GivesPlainDecimalDigits) {
  EXPECT_EQ(Str(0), "0");
  EXPECT_EQ(Str(7), "7");
  EXPECT_EQ(Str(64), "64");
}

}  // namespace
