// Build-time font generator: turns the VGA console fonts and two Hershey fonts into the C++ tables
// of platform/fonts/font_tables.h, so that the program reads no font file at run time.
// Usage: fontgen OUTPUT.cpp VGA8.psf.gz VGA16.psf.gz TRIPLEX.jhf SMALL.jhf
#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/hershey_font.h"
#include "tools/psf_font.h"

namespace {

constexpr int kFirstChar = 32;
constexpr int kGlyphCount = 95;  // ASCII 32..126; glyphs after these in a file are not used

struct InputError : std::runtime_error {
  InputError(const std::string& file, const std::string& what) : std::runtime_error(file + ": " + what) {}
};

void WriteBitmaps(std::ostream& out, const char* name, const std::vector<std::uint8_t>& rows, int height) {
  out << "const std::uint8_t " << name << "[256][" << height << "] = {\n";
  for (int byte = 0; byte < 256; ++byte) {
    out << "    {";
    for (int row = 0; row < height; ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", rows[static_cast<std::size_t>(byte * height + row)]);
      out << (row ? ", " : "") << hex;
    }
    out << "},  // " << byte << "\n";
  }
  out << "};\n\n";
}

int Extent(const fontgen::HersheyGlyph& glyph, bool top) {
  int value = top ? INT_MAX : INT_MIN;
  for (const auto& stroke : glyph.strokes) {
    for (const auto& point : stroke) value = top ? std::min(value, point.y) : std::max(value, point.y);
  }
  return value;
}

bool FitsInt8(int value) { return value >= -128 && value <= 127; }

// Roman triplex's J (glyph 3010) comes with equal left and right bearings, which would make the
// next letter overprint it. A printed glyph without width gets a right bearing as far past its
// ink as its left bearing lies before it.
void GiveWidthToFlatGlyphs(std::vector<fontgen::HersheyGlyph>& glyphs) {
  for (auto& glyph : glyphs) {
    if (glyph.strokes.empty() || glyph.right > glyph.left) continue;
    int inkLeft = INT_MAX;
    int inkRight = INT_MIN;
    for (const auto& stroke : glyph.strokes) {
      for (const auto& point : stroke) {
        inkLeft = std::min(inkLeft, point.x);
        inkRight = std::max(inkRight, point.x);
      }
    }
    glyph.right = inkRight + std::max(0, inkLeft - glyph.left);
    if (glyph.right <= glyph.left) glyph.right = glyph.left + 1;
  }
}

void WriteStrokeFont(std::ostream& out, const std::string& file, const std::string& prefix,
                     std::vector<fontgen::HersheyGlyph> glyphs) {
  GiveWidthToFlatGlyphs(glyphs);
  if (glyphs.size() < static_cast<std::size_t>(kGlyphCount)) {
    throw InputError(file, "holds " + std::to_string(glyphs.size()) + " glyphs; ASCII 32..126 needs " +
                               std::to_string(kGlyphCount));
  }
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto& glyph = glyphs[static_cast<std::size_t>(i)];
    const bool empty = glyph.strokes.empty();
    if (i == 0 && !empty) throw InputError(file, "the first glyph (space) is not blank");
    if (i > 0 && empty) throw InputError(file, "the glyph of ASCII " + std::to_string(kFirstChar + i) + " is blank");
    if (glyph.right <= glyph.left) throw InputError(file, "glyph " + std::to_string(glyph.number) + " has no width");
  }
  // A text's top is the highest point of any glyph (brackets, parentheses), so that nothing of a
  // text is ever drawn above it; its baseline is the foot of the capital H.
  int top = INT_MAX;
  for (int i = 1; i < kGlyphCount; ++i) top = std::min(top, Extent(glyphs[static_cast<std::size_t>(i)], true));
  const int baseline = Extent(glyphs[static_cast<std::size_t>('H' - kFirstChar)], false);

  std::ostringstream points;
  std::ostringstream table;
  std::size_t pointCount = 0;
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto& glyph = glyphs[static_cast<std::size_t>(i)];
    const std::size_t first = pointCount;
    points << "    // " << kFirstChar + i << " (glyph " << glyph.number << ")\n";
    for (const auto& stroke : glyph.strokes) {
      points << "   ";
      for (std::size_t p = 0; p < stroke.size(); ++p) {
        points << " {" << stroke[p].x << ", " << stroke[p].y << ", " << (p == 0 ? "true" : "false") << "},";
        ++pointCount;
      }
      points << "\n";
    }
    if (!FitsInt8(glyph.left) || !FitsInt8(glyph.right) || pointCount > 65535) {
      throw InputError(file, "glyph " + std::to_string(glyph.number) + " does not fit the tables");
    }
    table << "    {" << glyph.left << ", " << glyph.right << ", " << first << ", " << pointCount - first << "},  // "
          << kFirstChar + i << "\n";
  }
  out << "const StrokePoint " << prefix << "Points[] = {\n" << points.str() << "};\n\n";
  out << "const StrokeGlyph " << prefix << "Glyphs[" << kGlyphCount << "] = {\n" << table.str() << "};\n\n";
  out << "const StrokeFont " << prefix << "Font = {" << prefix << "Glyphs, " << prefix << "Points, " << top
      << ", " << baseline << "};\n\n";
}

void Generate(char** argv) {
  const std::string output = argv[1];
  std::ostringstream out;
  out << "// Generated at build time by tools/fontgen.cpp from " << argv[2] << ", " << argv[3] << ", " << argv[4]
      << " and " << argv[5] << "; do not edit.\n";
  out << "#include \"platform/fonts/font_tables.h\"\n\nnamespace platform::fonts {\n\n";
  fontgen::PsfFont consoleFonts[2];
  for (int i = 0; i < 2; ++i) {
    try {
      consoleFonts[i] = fontgen::ReadPsfFile(argv[2 + i]);
    } catch (const std::exception& error) {
      throw InputError(argv[2 + i], error.what());
    }
  }
  // Each console font lacks a few code page 437 characters; the other one lends them.
  const int heights[2] = {8, 16};
  const char* names[2] = {"kGlyphs8x8", "kGlyphs8x16"};
  for (int i = 0; i < 2; ++i) {
    try {
      WriteBitmaps(out, names[i], fontgen::Cp437Bitmaps(consoleFonts[i], consoleFonts[1 - i], heights[i]), heights[i]);
    } catch (const std::exception& error) {
      throw InputError(argv[2 + i], error.what());
    }
  }
  // The point and glyph arrays are const, so of internal linkage; only the fonts are seen outside.
  const char* prefixes[2] = {"kTriplex", "kSmall"};
  for (int i = 0; i < 2; ++i) {
    const std::string file = argv[4 + i];
    std::vector<fontgen::HersheyGlyph> glyphs;
    try {
      glyphs = fontgen::ReadHersheyFile(file);
    } catch (const std::exception& error) {
      throw InputError(file, error.what());
    }
    WriteStrokeFont(out, file, prefixes[i], glyphs);
  }
  out << "}  // namespace platform::fonts\n";

  // Written aside and renamed, so that a failed run leaves no table that looks up to date.
  const std::string temporary = output + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) throw InputError(temporary, "cannot write the file");
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) throw InputError(output, "cannot write the file");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: fontgen OUTPUT.cpp VGA8.psf.gz VGA16.psf.gz TRIPLEX.jhf SMALL.jhf\n");
    return 2;
  }
  try {
    Generate(argv);
  } catch (const std::exception& error) {
    std::remove(argv[1]);
    std::fprintf(stderr, "fontgen: error: %s\n", error.what());
    return 1;
  }
  return 0;
}
