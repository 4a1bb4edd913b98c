// Build-time tool: cuts a square out of a screenshot of the game and writes it as icons of the
// given sizes, in the screenshot's own colours.
//
//   iconcrop SCREENSHOT.png X Y SIDE OUTDIR SIZE...   writes OUTDIR/korvanel-SIZE.png for each SIZE
//
// The game's pictures are one-pixel lines and dots on a plain background. Averaged down, a line
// would fade into the background at 16 pixels; so a pixel of a smaller icon takes the most
// frequent line colour among the pixels it covers, and the background only where it covers
// nothing else. Larger icons repeat pixels, so they stay sharp squares. Only the screenshot's
// colours appear in the icons.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Color = std::array<std::uint8_t, 3>;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;
  Color At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool Read(const char* path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  const bool ok = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

bool Write(const std::string& path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

Image Crop(const Image& source, int x0, int y0, int side) {
  Image square{side, side, {}};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) square.pixels.push_back(source.At(x0 + x, y0 + y));
  }
  return square;
}

Color MostFrequent(const std::map<Color, int>& counts) {
  Color best{};
  int bestCount = -1;
  for (const auto& [color, count] : counts) {
    if (count > bestCount) best = color, bestCount = count;
  }
  return best;
}

Image Resize(const Image& square, const Color& background, int size) {
  const int side = square.width;
  Image icon{size, size, {}};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The source pixels this one covers (at least one).
      const int x1 = x * side / size, x2 = std::max(x1 + 1, (x + 1) * side / size);
      const int y1 = y * side / size, y2 = std::max(y1 + 1, (y + 1) * side / size);
      std::map<Color, int> lines;
      for (int sy = y1; sy < y2; ++sy) {
        for (int sx = x1; sx < x2; ++sx) {
          if (square.At(sx, sy) != background) ++lines[square.At(sx, sy)];
        }
      }
      icon.pixels.push_back(lines.empty() ? background : MostFrequent(lines));
    }
  }
  return icon;
}

bool Number(const char* text, int& value, long lowest = 1) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < lowest || parsed > 4096) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int x = 0, y = 0, side = 0;
  if (argc < 7 || !Number(argv[2], x, 0) || !Number(argv[3], y, 0) || !Number(argv[4], side)) {
    std::fprintf(stderr, "usage: iconcrop SCREENSHOT.png X Y SIDE OUTDIR SIZE...\n");
    return 64;
  }
  Image screenshot;
  if (!Read(argv[1], screenshot)) {
    std::fprintf(stderr, "iconcrop: cannot read %s\n", argv[1]);
    return 66;
  }
  if (x + side > screenshot.width || y + side > screenshot.height) {
    std::fprintf(stderr, "iconcrop: the square leaves the %d x %d picture\n", screenshot.width, screenshot.height);
    return 65;
  }
  const Image square = Crop(screenshot, x, y, side);
  std::map<Color, int> counts;
  for (const Color& c : square.pixels) ++counts[c];
  const Color background = MostFrequent(counts);
  for (int i = 6; i < argc; ++i) {
    int size = 0;
    if (!Number(argv[i], size)) {
      std::fprintf(stderr, "iconcrop: bad size %s\n", argv[i]);
      return 64;
    }
    const std::string path = std::string(argv[5]) + "/korvanel-" + argv[i] + ".png";
    if (!Write(path, Resize(square, background, size))) {
      std::fprintf(stderr, "iconcrop: cannot write %s\n", path.c_str());
      return 73;
    }
  }
  return 0;
}
