// The stroked glyphs of code page 437 bytes 127..255 for the font generator, made from Hershey
// glyphs: accented letters from the base letter and the accent's strokes, Greek letters and
// mathematical signs from the Hershey Greek and symbol sets, a few signs put together from the
// font's own glyphs, and the rest (box drawing, blocks, the house) a stroked outline of the
// 8 × 8 console glyph at the height of the capitals.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/hershey_font.h"

namespace fontgen {

struct StrokeSources {
  const std::vector<HersheyGlyph>* roman;    // ASCII 32..126 of the font being made
  const std::vector<HersheyGlyph>* greek;    // the Hershey Greek set in the ASCII arrangement
  const std::vector<HersheyGlyph>* symbols;  // the Hershey mathematical signs in the ASCII arrangement
  const std::vector<std::uint8_t>* bitmaps8x8;  // 256 glyphs of 8 rows, code page 437 order
  bool triplex = false;  // accents and added strokes drawn double, as the triplex letters are
};

constexpr int kFirstExtraChar = 127;
constexpr int kLastChar = 255;

// The glyphs of bytes 127..255 in order; 255, the no-break space, is blank with the width of a
// space. Throws std::runtime_error when a source lacks a glyph it needs.
std::vector<HersheyGlyph> Cp437ExtraGlyphs(const StrokeSources& sources);

}  // namespace fontgen
