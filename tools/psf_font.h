// Reading of the console's PC Screen Fonts (PSF1 and PSF2, gzip-compressed) for the font generator.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fontgen {

struct PsfFont {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;  // height * bytesPerRow bytes each
  std::map<char32_t, int> glyphOf;  // the font's Unicode table: code point -> glyph index
};

// Parses an uncompressed PSF1 or PSF2 image; throws std::runtime_error saying what is wrong.
PsfFont ParsePsf(const std::vector<std::uint8_t>& bytes);

// Reads and parses a .psf.gz (or plain .psf) file; throws std::runtime_error.
PsfFont ReadPsfFile(const std::string& path);

// The glyphs of code page 437 bytes 0..255, `height` rows of one byte each, picked through the
// font's Unicode table. A character the font lacks is taken, in this order, from a look-alike the
// font has (U+25B6 for U+25BA), from `other` (the console font of the other height, its rows
// doubled or paired), or left blank for byte 0. Any other gap, or a font that is not 8 pixels
// wide, throws.
std::vector<std::uint8_t> Cp437Bitmaps(const PsfFont& font, const PsfFont& other, int height);

}  // namespace fontgen
