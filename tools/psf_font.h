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
// font's Unicode table. Byte 0 is blank when the font has no glyph for U+0000; any other byte
// without a glyph, or a font that is not 8 pixels wide and `height` high, throws.
std::vector<std::uint8_t> Cp437Bitmaps(const PsfFont& font, int height);

}  // namespace fontgen
