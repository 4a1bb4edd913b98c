// Where the frame goes in the window: the largest whole scale that fits, centred on black bars.
#include "platform/sdl/letterbox.h"

#include <gtest/gtest.h>

namespace {

using platform::sdl::FitFrame;

TEST(Letterbox, FitsTheLargestWholeScaleCentred) {
  struct Case {
    const char* name;
    int width, height;
    int x, y, scale;
  };
  const Case cases[] = {
      {"Exact", 640, 480, 0, 0, 1},
      {"ExactDouble", 1280, 960, 0, 0, 2},
      {"JustShortOfDouble", 1279, 960, 319, 240, 1},  // never a fractional scale
      {"WideBars", 1920, 1080, 320, 60, 2},
      {"TallBars", 1280, 1024, 0, 32, 2},
      {"OddLeftoverGoesRight", 641, 481, 0, 0, 1},
      {"FourK", 3840, 2160, 640, 120, 4},
      {"SmallerThanTheFrame", 600, 400, -20, -40, 1},  // scale 1, cut evenly
  };
  for (const Case& c : cases) {
    const auto fit = FitFrame(c.width, c.height);
    EXPECT_EQ(fit.scale, c.scale) << c.name;
    EXPECT_EQ(fit.x, c.x) << c.name;
    EXPECT_EQ(fit.y, c.y) << c.name;
    EXPECT_EQ(fit.width, 640 * c.scale) << c.name;
    EXPECT_EQ(fit.height, 480 * c.scale) << c.name;
  }
}

}  // namespace
