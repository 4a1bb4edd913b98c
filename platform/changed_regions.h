// Which parts of the frame changed since it was last shown: the frame is compared with a copy of
// what the window holds, tile by tile, and the changed tiles are merged into a few rectangles, so
// a present sends only those to the display (the window) or the canvas (the page).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/framebuffer.h"

namespace platform {

// A rectangle of the frame, in frame pixels.
struct Region {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Region&) const = default;
};

using Frame = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// 32 × 16 pixel tiles: a twinkling star costs one tile, and a whole-screen change at most 600
// rectangles before merging (30 after, one per tile row).
constexpr int kTileWidth = 32;
constexpr int kTileHeight = 16;

// The changed tiles of `frame` against `shown`, runs of tiles along a row joined into one
// rectangle, and a rectangle joined with the one above it when both span the same columns. Empty
// when nothing changed. The rectangles do not overlap.
std::vector<Region> ChangedRegions(const Frame& frame, const Frame& shown);

}  // namespace platform
