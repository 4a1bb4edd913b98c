// Screenshots as PNG files, 8-bit RGB, each pixel in the colour it shows as (index 0 as the
// frame's background colour). libpng's simplified interface writes no time stamp, so the same
// frame always gives the same bytes. The bytes are made in memory and written whole: libpng's own
// file writer removes the named path when a write fails, whatever was there.
#include <png.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/output_file.h"

namespace platform::headless {

std::string PngBytes(const Framebuffer& frame) {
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
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string png(size, '\0');
  const bool made = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!made) return {};
  png.resize(size);
  return png;
}

bool WritePng(const Framebuffer& frame, const std::string& path, std::string* why, OutputPlace place) {
  const std::string png = PngBytes(frame);
  const std::string failed = png.empty() ? "libpng could not encode the frame" : WriteWholeFile(path, png, place);
  if (why != nullptr) *why = failed;
  return failed.empty();
}

}  // namespace platform::headless
