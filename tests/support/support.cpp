// The shared test helpers.
#include "tests/support/support.h"

#include <png.h>

#include <algorithm>
#include <ostream>

#include "game/state.h"

namespace testsupport {

namespace {

// Corners are inclusive, so the far limits are the screen size minus one. An area wholly off the
// screen comes out with its far corner before its near one, and the callers' loops then run zero
// times.
Rect Clipped(Rect area) {
  return Rect{std::max(area.x1, 0), std::max(area.y1, 0), std::min(area.x2, platform::kScreenWidth - 1),
              std::min(area.y2, platform::kScreenHeight - 1)};
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Rect's namespace for
// failed comparisons to show the corners.
void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "(" << rect.x1 << ", " << rect.y1 << ")-(" << rect.x2 << ", " << rect.y2 << ")";
}

int CountPixels(const platform::Framebuffer& frame, int color, Rect area) {
  const Rect r = Clipped(area);
  int count = 0;
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) count += frame.At(x, y) == color ? 1 : 0;
  }
  return count;
}

std::optional<Rect> BoundingBox(const platform::Framebuffer& frame, int color, Rect area) {
  const Rect r = Clipped(area);
  std::optional<Rect> box;
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) {
      if (frame.At(x, y) != color) continue;
      // The first match sets all four sides. Rows are scanned downwards, so y1 is final from here
      // on: pixels (5, 2) and (3, 4) give (5, 2)-(5, 2), then (3, 2)-(5, 4).
      if (!box) box = Rect{x, y, x, y};
      box->x1 = std::min(box->x1, x);
      box->x2 = std::max(box->x2, x);
      box->y2 = y;
    }
  }
  return box;
}

void GameStateTest::SetUp() { ResetGameState(); }

platform::Rgb PngImage::At(int x, int y) const {
  // Three bytes a pixel and no padding between rows: in an image 10 wide, (2, 1) starts at byte
  // 36. The point must lie inside the image.
  const auto i = static_cast<std::size_t>((y * width + x) * 3);
  return platform::Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::optional<PngImage> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // Set between the two read calls: libpng converts to this format, and PNG_IMAGE_SIZE below
  // depends on it.
  image.format = PNG_FORMAT_RGB;
  PngImage png;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, the layout At() indexes.
  if (png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  return png;
}

}  // namespace testsupport
