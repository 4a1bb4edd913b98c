// InitGraph, the drawing-state setters, text output and the screen's extent: the graphics
// services that do not draw shapes.
#include <iostream>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/fonts/fonts.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/graphics_internal.h"

namespace {

// What InitGraph reports back: the VGA driver in its 640 × 480, 16-colour mode.
constexpr std::int16_t kVgaDriver = 9;
constexpr std::int16_t kVgaHighMode = 2;

}  // namespace

namespace platform::graphics {

void RequireGraphics() {
  if (Screen().status == GraphicsStatus::Ready) return;
  // Through std::cerr, where a windowed program without a console gathers what it says.
  std::cerr << "BGI Error: Graphics not initialized (use InitGraph)\n" << std::flush;
  Halt(1);
}

}  // namespace platform::graphics

void InitGraph(std::int16_t& graphDriver, std::int16_t& graphMode, const std::string& /*directory*/) {
  auto& fb = platform::Screen();
  // The display is opened once; later calls live with the first call's outcome.
  if (fb.status == platform::GraphicsStatus::NotStarted) {
    fb.status = platform::CurrentBackend().OpenDisplay() ? platform::GraphicsStatus::Ready
                                                         : platform::GraphicsStatus::Failed;
  }
  if (fb.status != platform::GraphicsStatus::Ready) return;  // reported by the next drawing call

  graphDriver = kVgaDriver;
  graphMode = kVgaHighMode;
  // A fresh Framebuffer holds exactly the defaults: every pixel 0 and the start-up drawing state.
  fb = platform::Framebuffer{};
  fb.status = platform::GraphicsStatus::Ready;
}

void SetBkColor(int color) {
  platform::graphics::RequireGraphics();
  platform::Screen().backgroundColor = color & 15;
}

void SetColor(int color) {
  platform::graphics::RequireGraphics();
  platform::Screen().color = color & 15;
}

void SetFillStyle(int pattern, int color) {
  platform::graphics::RequireGraphics();
  platform::Screen().fillPattern = pattern;
  platform::Screen().fillColor = color & 15;
}

void SetTextStyle(int font, int direction, int size) {
  platform::graphics::RequireGraphics();
  auto& style = platform::Screen().textStyle;
  style.direction = direction;
  if (font == DefaultFont || font == TriplexFont || font == SmallFont) {
    style.font = font;
    style.size = size;
  } else {
    // Unknown fonts (the game asks for 11) have no file to load from: the bitmap font stands in.
    style.font = DefaultFont;
    style.size = 1;
  }
}

void OutTextXY(int x, int y, const std::string& text) {
  platform::graphics::RequireGraphics();
  auto& fb = platform::Screen();
  platform::fonts::DrawText(fb, fb.textStyle, x, y, text, fb.color);
}

int GetMaxX() { return platform::kScreenWidth - 1; }
int GetMaxY() { return platform::kScreenHeight - 1; }
