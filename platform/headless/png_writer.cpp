// Screenshots as PNG files, 8-bit RGB, each pixel in the colour it shows as (index 0 as the
// frame's background colour). libpng's simplified interface writes no time stamp, so the same
// frame always gives the same bytes.
#include <png.h>

#include <vector>

#include "platform/headless/headless.h"

namespace platform::headless {

bool WritePng(const Framebuffer& frame, const std::string& path) {
  std::vector<png_byte> rgb;
  rgb.reserve(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb shown = frame.Shown(x, y);
      rgb.insert(rgb.end(), {shown.r, shown.g, shown.b});
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;  // screens of few colours compress well even so
  const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}

}  // namespace platform::headless
