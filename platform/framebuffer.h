// The one 640 × 480 screen of palette indices and the drawing state the graphics services keep.
// Backends read it to show a frame; colour 0 is mapped to the background colour only then.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct Rgb {
  std::uint8_t r, g, b;
};

// The standard 16-colour palette: 0 black, 1 blue … 15 white.
extern const std::array<Rgb, 16> kPalette;

struct TextStyle {
  int font = 0;
  int direction = 0;
  int size = 1;
};

// Whether InitGraph has opened a display; drawing without one is a fatal error.
enum class GraphicsStatus { NotStarted, Ready, Failed };

struct Framebuffer {
  GraphicsStatus status = GraphicsStatus::NotStarted;
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
  // Raised by every write; backends clear it once they have shown the frame.
  bool dirty = true;

  // Drawing state, restored by InitGraph.
  int backgroundColor = 0;  // what colour 0 shows as
  int color = 15;
  int fillPattern = 1;
  int fillColor = 15;
  TextStyle textStyle{};

  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kScreenWidth + x)]; }
  // Clipped write of a palette index; the single place where drawing touches memory.
  void Set(int x, int y, int colorIndex) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(colorIndex & 15);
    dirty = true;
  }
  // The colour a palette index shows as: colour 0 is whatever SetBkColor last chose, while the
  // frame itself keeps index 0.
  Rgb ShownColor(int index) const {
    return kPalette[static_cast<std::size_t>(index == 0 ? backgroundColor & 15 : index & 15)];
  }
  // The colour a pixel shows as.
  Rgb Shown(int x, int y) const { return ShownColor(At(x, y)); }
};

Framebuffer& Screen();

}  // namespace platform
