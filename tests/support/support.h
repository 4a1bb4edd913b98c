// Shared helpers of the tests: pixel counts and extents in a frame, a fixture that starts every
// test from the program's initial game state, and PNG files read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace testsupport {

// A rectangle of pixels, both corners included.
struct Rect {
  int x1 = 0;
  int y1 = 0;
  int x2 = platform::kScreenWidth - 1;
  int y2 = platform::kScreenHeight - 1;

  friend bool operator==(const Rect&, const Rect&) = default;
};
void PrintTo(const Rect& rect, std::ostream* out);

// Pixels of palette index `color` inside `area` (clipped to the screen).
int CountPixels(const platform::Framebuffer& frame, int color, Rect area = {});
// The smallest rectangle holding every pixel of `color` inside `area`; none if there is no such pixel.
std::optional<Rect> BoundingBox(const platform::Framebuffer& frame, int color, Rect area = {});

// Starts each test from the all-zero game state of program start.
class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 8-bit RGB, row by row

  platform::Rgb At(int x, int y) const;
};
// Reads any PNG as 8-bit RGB; none if it cannot be read.
std::optional<PngImage> ReadPng(const std::string& path);

}  // namespace testsupport
