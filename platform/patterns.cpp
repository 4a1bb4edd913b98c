// The fill patterns' 8 × 8 tiles, and the fill that SetFillStyle selects.
#include <array>
#include <cstdint>

#include "platform/graph.h"
#include "platform/graphics_internal.h"

namespace {

// One byte per tile row, y mod 8 from the top; the most significant bit is x mod 8 == 0.
using Tile = std::array<std::uint8_t, 8>;

constexpr Tile kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr Tile kEmpty = {0, 0, 0, 0, 0, 0, 0, 0};

// The patterned tiles: the game uses only these two besides solid.
struct PatternTile {
  int pattern;
  Tile rows;
};
constexpr PatternTile kPatternTiles[] = {
    // Interleaving lines: dashes half a tile long, each row's dashes filling the gaps of the row
    // above, so the panel reads as two combs of horizontal lines meshed together.
    {InterleaveFill,
     {0b11110000, 0b00001111, 0b11110000, 0b00001111, 0b11110000, 0b00001111, 0b11110000, 0b00001111}},
    // Closely spaced dots: a dot on every other pixel of every other row, each dotted row shifted
    // by one pixel against the last, so the dots sit on a tight diagonal lattice.
    {CloseDotFill,
     {0b10101010, 0b00000000, 0b01010101, 0b00000000, 0b10101010, 0b00000000, 0b01010101, 0b00000000}},
};

const Tile& TileOf(int pattern) {
  if (pattern == 0) return kEmpty;
  for (const auto& entry : kPatternTiles) {
    if (entry.pattern == pattern) return entry.rows;
  }
  return kSolid;  // every pattern without a tile of its own fills solid
}

}  // namespace

namespace platform::graphics {

Fill CurrentFill(const Framebuffer& fb) { return Fill{TileOf(fb.fillPattern), fb.fillColor}; }

}  // namespace platform::graphics
