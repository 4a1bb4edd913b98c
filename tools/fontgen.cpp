// Build-time font generator: turns the VGA console fonts and Hershey fonts into the C++ tables of
// platform/fonts/font_tables.h, so that the program reads no font file at run time. The stroked
// fonts cover code page 437 from 32 to 255: ASCII from the two roman fonts, the rest made from them,
// from the Hershey Greek and mathematical sets and from the 8 × 8 console glyphs (cp437_strokes).
// Usage: fontgen OUTPUT.cpp VGA8.psf.gz VGA16.psf.gz TRIPLEX.jhf SMALL.jhf TRIPLEX_GREEK.jhf
//        SMALL_GREEK.jhf SYMBOLS.jhf
#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/cp437_strokes.h"
#include "tools/hershey_font.h"
#include "tools/psf_font.h"

namespace {

constexpr int kFirstChar = 32;
constexpr int kAsciiCount = 95;  // ASCII 32..126 come from a roman file; glyphs after these are not used
constexpr int kGlyphCount = fontgen::kLastChar + 1 - kFirstChar;
constexpr int kInputCount = 7;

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

// The roman file's glyphs of ASCII 32..126, checked; throws naming the file.
std::vector<fontgen::HersheyGlyph> AsciiGlyphs(const std::string& file, std::vector<fontgen::HersheyGlyph> glyphs) {
  GiveWidthToFlatGlyphs(glyphs);
  if (glyphs.size() < static_cast<std::size_t>(kAsciiCount)) {
    throw InputError(file, "holds " + std::to_string(glyphs.size()) + " glyphs; ASCII 32..126 needs " +
                               std::to_string(kAsciiCount));
  }
  for (int i = 0; i < kAsciiCount; ++i) {
    const auto& glyph = glyphs[static_cast<std::size_t>(i)];
    const bool empty = glyph.strokes.empty();
    if (i == 0 && !empty) throw InputError(file, "the first glyph (space) is not blank");
    if (i > 0 && empty) throw InputError(file, "the glyph of ASCII " + std::to_string(kFirstChar + i) + " is blank");
    if (glyph.right <= glyph.left) throw InputError(file, "glyph " + std::to_string(glyph.number) + " has no width");
  }
  glyphs.resize(kAsciiCount);
  return glyphs;
}

// `glyphs`: ASCII 32..126 as AsciiGlyphs gives them; `extras`: bytes 127..255, made from them and others.
void WriteStrokeFont(std::ostream& out, const std::string& file, const std::string& prefix,
                     std::vector<fontgen::HersheyGlyph> glyphs, const std::vector<fontgen::HersheyGlyph>& extras) {
  // A text's top is one unit above the highest point of any ASCII glyph (brackets, parentheses),
  // so that nothing of a text is ever drawn above it, and a text hung from a line (an initial
  // from its box's top edge) keeps off it. Its baseline is the foot of the capital H. The glyphs
  // made for the rest of the code page keep below that top too.
  int top = INT_MAX;
  for (int i = 1; i < kAsciiCount; ++i) top = std::min(top, Extent(glyphs[static_cast<std::size_t>(i)], true));
  --top;
  const int baseline = Extent(glyphs[static_cast<std::size_t>('H' - kFirstChar)], false);
  glyphs.insert(glyphs.end(), extras.begin(), extras.end());
  for (int i = kAsciiCount; i < kGlyphCount; ++i) {
    const auto& glyph = glyphs[static_cast<std::size_t>(i)];
    if (!glyph.strokes.empty() && Extent(glyph, true) <= top) {
      throw InputError(file, "the glyph made for byte " + std::to_string(kFirstChar + i) + " reaches above the top");
    }
    if (glyph.right <= glyph.left) {
      throw InputError(file, "the glyph made for byte " + std::to_string(kFirstChar + i) + " has no width");
    }
  }

  std::ostringstream points;
  std::ostringstream table;
  std::size_t pointCount = 0;
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto& glyph = glyphs[static_cast<std::size_t>(i)];
    const std::size_t first = pointCount;
    points << "    // " << kFirstChar + i;
    if (i < kAsciiCount) points << " (glyph " << glyph.number << ")";
    points << "\n";
    for (const auto& stroke : glyph.strokes) {
      points << "   ";
      for (std::size_t p = 0; p < stroke.size(); ++p) {
        points << " {" << stroke[p].x << ", " << stroke[p].y << ", " << (p == 0 ? "true" : "false") << "},";
        ++pointCount;
      }
      points << "\n";
    }
    bool fits = FitsInt8(glyph.left) && FitsInt8(glyph.right) && pointCount <= 65535;
    for (const auto& stroke : glyph.strokes) {
      for (const auto& point : stroke) fits = fits && FitsInt8(point.x) && FitsInt8(point.y);
    }
    if (!fits) throw InputError(file, "the glyph of byte " + std::to_string(kFirstChar + i) + " does not fit the tables");
    table << "    {" << glyph.left << ", " << glyph.right << ", " << first << ", " << pointCount - first << "},  // "
          << kFirstChar + i << "\n";
  }
  out << "const StrokePoint " << prefix << "Points[] = {\n" << points.str() << "};\n\n";
  out << "const StrokeGlyph " << prefix << "Glyphs[" << kGlyphCount << "] = {\n" << table.str() << "};\n\n";
  out << "const StrokeFont " << prefix << "Font = {" << prefix << "Glyphs, " << prefix << "Points, " << top
      << ", " << baseline << "};\n\n";
}

std::vector<fontgen::HersheyGlyph> ReadHershey(const std::string& file) {
  try {
    return fontgen::ReadHersheyFile(file);
  } catch (const std::exception& error) {
    throw InputError(file, error.what());
  }
}

void Generate(char** argv) {
  const std::string output = argv[1];
  std::ostringstream out;
  out << "// Generated at build time by tools/fontgen.cpp from";
  for (int i = 2; i < 2 + kInputCount; ++i) out << (i == 2 ? " " : i == 1 + kInputCount ? " and " : ", ") << argv[i];
  out << "; do not edit.\n";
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
  std::vector<std::uint8_t> bitmaps[2];
  for (int i = 0; i < 2; ++i) {
    try {
      bitmaps[i] = fontgen::Cp437Bitmaps(consoleFonts[i], consoleFonts[1 - i], heights[i]);
    } catch (const std::exception& error) {
      throw InputError(argv[2 + i], error.what());
    }
    WriteBitmaps(out, names[i], bitmaps[i], heights[i]);
  }
  // The point and glyph arrays are const, so of internal linkage; only the fonts are seen outside.
  const std::string symbolsFile = argv[8];
  const std::vector<fontgen::HersheyGlyph> symbols = ReadHershey(symbolsFile);
  const char* prefixes[2] = {"kTriplex", "kSmall"};
  for (int i = 0; i < 2; ++i) {
    const std::string file = argv[4 + i];
    const std::string greekFile = argv[6 + i];
    const std::vector<fontgen::HersheyGlyph> glyphs = AsciiGlyphs(file, ReadHershey(file));
    const std::vector<fontgen::HersheyGlyph> greek = ReadHershey(greekFile);
    std::vector<fontgen::HersheyGlyph> extras;
    try {
      extras = fontgen::Cp437ExtraGlyphs({&glyphs, &greek, &symbols, &bitmaps[0], i == 0});
    } catch (const std::exception& error) {
      throw InputError(file + " (with " + greekFile + ", " + symbolsFile + ")", error.what());
    }
    WriteStrokeFont(out, file, prefixes[i], glyphs, extras);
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
  if (argc != 2 + kInputCount) {
    std::fprintf(stderr,
                 "usage: fontgen OUTPUT.cpp VGA8.psf.gz VGA16.psf.gz TRIPLEX.jhf SMALL.jhf TRIPLEX_GREEK.jhf "
                 "SMALL_GREEK.jhf SYMBOLS.jhf\n");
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
