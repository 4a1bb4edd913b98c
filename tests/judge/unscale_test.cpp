// Reading the game's frame back out of a window capture: the letterbox must be exactly the one
// the window should show, or the capture is refused with the reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/judge/unscale.h"

namespace judge {
namespace {

// A frame with something in every corner and a pattern, so that any shift or wrong scale shows.
Image TestFrame() {
  Image frame(kFrameWidth, kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x)
      frame.At(x, y) = Pixel{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3),
                             static_cast<std::uint8_t>((x ^ y) & 0xFF)};
  return frame;
}

// The frame as a window of `width` × `height` shows it at `scale`, its top-left corner at (left, top).
Image Window(const Image& frame, int width, int height, int scale, int left, int top) {
  Image window(width, height);
  for (int y = 0; y < kFrameHeight * scale; ++y)
    for (int x = 0; x < kFrameWidth * scale; ++x) {
      if (left + x < width && top + y < height) window.At(left + x, top + y) = frame.At(x / scale, y / scale);
    }
  return window;
}

struct Case {
  const char* name;
  int width, height, scale, left, top;
  std::function<void(Image&)> damage;
  const char* error;  // a part of the reason; nullptr: the frame comes back whole
};

const Case kCases[] = {
    {"ScaleOneExactly", 640, 480, 1, 0, 0, nullptr, nullptr},
    {"ScaleTwoInItsWindow", 1280, 960, 2, 0, 0, nullptr, nullptr},
    {"ScaleOneCentredInASmallWindow", 1000, 700, 1, 180, 110, nullptr, nullptr},
    {"OddPixelsGoRightAndDown", 1401, 1001, 2, 60, 20, nullptr, nullptr},
    {"FullScreenLetterbox", 1600, 1200, 2, 160, 120, nullptr, nullptr},
    {"OnePixelTooFarLeft", 1000, 700, 1, 179, 110, nullptr, "is not black"},
    {"OddPixelOnTheWrongSide", 1401, 1001, 2, 61, 21, nullptr, "is not black"},
    {"ScaleOneWhereTwoFits", 1280, 960, 1, 320, 240, nullptr, "not a uniform"},
    {"NotUniformSquares", 1280, 960, 2, 0, 0,
     [](Image& w) {
       w.At(101, 101) = Pixel{1, 2, 3};
     },
     "not a uniform"},
    {"BarNotBlack", 1600, 1200, 2, 160, 120,
     [](Image& w) {
       w.At(5, 1199) = Pixel{0, 0, 1};
     },
     "is not black"},
    {"WindowSmallerThanTheFrame", 600, 480, 1, 0, 0, nullptr, "smaller than the frame"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class UnscaleTest : public ::testing::TestWithParam<Case> {};

TEST_P(UnscaleTest, GivesTheFrameOrTheReason) {
  const Case& c = GetParam();
  const Image frame = TestFrame();
  Image window = Window(frame, c.width, c.height, c.scale, c.left, c.top);
  if (c.damage) c.damage(window);
  const Unscaled result = Unscale(window);
  if (c.error == nullptr) {
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.scale, c.scale);
    EXPECT_TRUE(result.frame == frame);
  } else {
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, UnscaleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace judge
