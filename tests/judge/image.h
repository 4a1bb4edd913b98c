// Pictures for the real-window tests: 8-bit RGB images read from and written to PNG, and the
// picture that shows where a captured frame and the expected one differ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace judge {

struct Pixel {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Pixel&, const Pixel&) = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // row by row

  Image() = default;
  Image(int w, int h, Pixel fill = {}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

  Pixel& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Pixel& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  friend bool operator==(const Image&, const Image&) = default;
};

// A rectangle of pixels, both corners included.
struct Region {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};

// None for a file that is no PNG, or one wider or higher than kMaxPngSide (larger than any
// screen a front end runs on: what a stranger's file could make the judge allocate is bounded).
constexpr unsigned kMaxPngSide = 8192;
std::optional<Image> ReadPng(const std::string& path);
bool WritePng(const Image& image, const std::string& path);

// How two frames of the same size differ.
struct Difference {
  int count = 0;  // pixels that differ
  int firstX = -1;
  int firstY = -1;
};

// Pixels where `actual` and `expected` differ; inside `region` only when one is given. With
// `allowed` set, a pixel may also differ where either side shows that colour (the welcome screen's
// random stars are all of one colour).
Difference Compare(const Image& actual, const Image& expected, const std::optional<Region>& region = {},
                   const std::optional<Pixel>& allowed = {});

// Side by side: the actual frame, the expected one, and the actual one dimmed with every differing
// pixel in magenta, so that a failure can be seen at a glance.
Image DifferencePicture(const Image& actual, const Image& expected, const std::optional<Region>& region = {},
                        const std::optional<Pixel>& allowed = {});

}  // namespace judge
