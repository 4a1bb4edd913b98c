// The font data the build generates from the console and Hershey font files (tools/fontgen.cpp):
// bitmaps indexed by code page 437 byte, and the stroked glyphs of code page 437 bytes 32 to 255.
#pragma once

#include <cstdint>

namespace platform::fonts {

// Each row one byte, the leftmost pixel in the top bit.
extern const std::uint8_t kGlyphs8x8[256][8];
extern const std::uint8_t kGlyphs8x16[256][16];

// Stroked glyphs are polylines in font units, x to the right, y downwards.
struct StrokePoint {
  std::int8_t x;
  std::int8_t y;
  bool startsStroke;  // the pen is lifted before this point
};

struct StrokeGlyph {
  std::int8_t left;   // the glyph's origin; points lie to its right
  std::int8_t right;  // the next glyph's origin
  std::uint16_t first;  // index of the glyph's first point in its font's point table
  std::uint16_t count;  // 0 for a glyph that draws nothing (space)
};

constexpr int kFirstStrokeChar = 32;
constexpr int kStrokeGlyphCount = 224;  // code page 437 bytes 32..255

struct StrokeFont {
  const StrokeGlyph* glyphs;  // kStrokeGlyphCount of them, from byte 32
  const StrokePoint* points;
  int top;       // y of the highest point of any ASCII glyph, which no other reaches above: a text's top
  int baseline;  // y of the capitals' foot
};

extern const StrokeFont kTriplexFont;  // Roman triplex
extern const StrokeFont kSmallFont;    // Roman simplex

}  // namespace platform::fonts
