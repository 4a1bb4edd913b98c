// PNG reading and writing through libpng's simplified interface, and the comparison of frames.
#include "tests/judge/image.h"

#include <png.h>

#include <algorithm>

namespace judge {

namespace {

bool Inside(const std::optional<Region>& region, int x, int y) {
  return !region || (x >= region->x1 && x <= region->x2 && y >= region->y1 && y <= region->y2);
}

// The allowed colour on either side excuses the pixel, so a star that moved counts neither where
// it was nor where it is now.
bool Differs(const Image& a, const Image& b, int x, int y, const std::optional<Pixel>& allowed) {
  const Pixel& p = a.At(x, y);
  const Pixel& q = b.At(x, y);
  if (p == q) return false;
  return !allowed || (p != *allowed && q != *allowed);
}

}  // namespace

std::optional<Image> ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
  // Only the header has been read at this point, so an oversized file is turned down before its
  // pixels are allocated. Returning early means releasing libpng's state here.
  if (png.width == 0 || png.height == 0 || png.width > kMaxPngSide || png.height > kMaxPngSide) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGB;
  Image image(static_cast<int>(png.width), static_cast<int>(png.height));
  // libpng fills the vector as packed RGB bytes, row stride 0 meaning no gap between rows, so
  // Pixel must have no padding.
  static_assert(sizeof(Pixel) == 3);
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

bool WritePng(const Image& image, const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return written;
}

Difference Compare(const Image& actual, const Image& expected, const std::optional<Region>& region,
                   const std::optional<Pixel>& allowed) {
  Difference difference;
  // Unequal sizes count every pixel of both images, 2 by 2 against 3 by 2 giving 4 + 6 = 10, and
  // firstX and firstY stay -1.
  if (actual.width != expected.width || actual.height != expected.height) {
    difference.count = actual.width * actual.height + expected.width * expected.height;
    return difference;
  }
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (!Inside(region, x, y) || !Differs(actual, expected, x, y, allowed)) continue;
      // The scan goes row by row, so the position kept is the leftmost difference in the topmost
      // row that has one.
      if (difference.count++ == 0) {
        difference.firstX = x;
        difference.firstY = y;
      }
    }
  }
  return difference;
}

Image DifferencePicture(const Image& actual, const Image& expected, const std::optional<Region>& region,
                        const std::optional<Pixel>& allowed) {
  const int width = std::max(actual.width, expected.width);
  const int height = std::max(actual.height, expected.height);
  // Each of the three panels takes the larger width and height, so this grey stays visible where a
  // smaller image ends.
  Image picture(3 * width, height, Pixel{64, 64, 64});
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) picture.At(x, y) = actual.At(x, y);
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) picture.At(width + x, y) = expected.At(x, y);
  const bool sameSize = actual.width == expected.width && actual.height == expected.height;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const Pixel& p = actual.At(x, y);
      // A quarter of the brightness, 200 becoming 50, keeps the picture recognisable while the
      // magenta stands out.
      Pixel shown{static_cast<std::uint8_t>(p.r / 4), static_cast<std::uint8_t>(p.g / 4),
                  static_cast<std::uint8_t>(p.b / 4)};
      // The size test must come first: with unequal sizes Differs could index past the expected
      // pixels. It is then never called, and the whole actual frame turns magenta.
      if (!sameSize || (Inside(region, x, y) && Differs(actual, expected, x, y, allowed))) shown = Pixel{255, 0, 255};
      picture.At(2 * width + x, y) = shown;
    }
  }
  return picture;
}

}  // namespace judge
