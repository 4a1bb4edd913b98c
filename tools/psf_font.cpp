// PSF1/PSF2 parsing and the choice of each code page 437 glyph through the font's Unicode table.
#include "tools/psf_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/cp437.h"

namespace fontgen {

namespace {

// Turns console font files into one flat table of 8-pixel-wide glyph rows, indexed by code page
// 437 byte. ReadPsfFile inflates a file and hands its bytes to ParsePsf, which checks the header,
// copies the glyphs and then fills the code point map from the Unicode table. Cp437Bitmaps takes
// two fonts parsed this way and looks up each byte's character in the first, then in the second,
// rescaling whatever it borrows. Broken input ends in an exception through Fail, so callers get no
// partial result.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

std::uint32_t ReadLe32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void ReadGlyphs(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t count,
                std::size_t glyphBytes, PsfFont& font) {
  // Must precede the next check, which divides by glyphBytes. A PSF1 header with height 0 is
  // rejected here.
  if (count == 0 || glyphBytes == 0) Fail("the font holds no glyphs");
  // Testing the offset first keeps the unsigned subtraction from wrapping, and dividing instead of
  // multiplying avoids overflow. With 4100 bytes, offset 4 and 16-byte glyphs, 4096 / 16 = 256
  // glyphs fit.
  if (offset > bytes.size() || (bytes.size() - offset) / glyphBytes < count) Fail("truncated glyph data");
  for (std::size_t i = 0; i < count; ++i) {
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset + i * glyphBytes);
    font.glyphs.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(glyphBytes));
  }
}

void Map(PsfFont& font, char32_t codePoint, int glyph) {
  font.glyphOf.emplace(codePoint, glyph);  // the first glyph named for a character wins
}

// PSF1 table: per glyph, 16-bit little-endian code points up to 0xFFFF; after 0xFFFE come
// sequences of combining characters, which a single byte cannot show and are skipped.
void ReadPsf1Table(const std::vector<std::uint8_t>& bytes, std::size_t at, PsfFont& font) {
  const int count = static_cast<int>(font.glyphs.size());
  for (int glyph = 0; glyph < count; ++glyph) {
    // Reset for each glyph, since a sequence section lasts only to that glyph's terminator.
    bool inSequences = false;
    for (;;) {
      if (at + 2 > bytes.size()) Fail("truncated Unicode table");
      // Low byte first: 41 00 FF FF maps U+0041 to this glyph and then ends its entry.
      const unsigned value = bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequences = true;
      else if (!inSequences) Map(font, value, glyph);
    }
  }
}

// PSF2 table: per glyph, UTF-8 characters up to 0xFF; 0xFE starts the sequences.
void ReadPsf2Table(const std::vector<std::uint8_t>& bytes, std::size_t at, PsfFont& font) {
  const int count = static_cast<int>(font.glyphs.size());
  for (int glyph = 0; glyph < count; ++glyph) {
    bool inSequences = false;
    for (;;) {
      if (at >= bytes.size()) Fail("truncated Unicode table");
      const std::uint8_t lead = bytes[at];
      // 0xFF and 0xFE never occur in UTF-8, so they can serve as markers. They have to be caught
      // before the lead byte is decoded, which would reject them as bad UTF-8.
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        inSequences = true;
        ++at;
        continue;
      }
      int extra = 0;
      char32_t value = 0;
      if (lead < 0x80) value = lead;
      else if ((lead & 0xE0) == 0xC0) { value = lead & 0x1Fu; extra = 1; }
      else if ((lead & 0xF0) == 0xE0) { value = lead & 0x0Fu; extra = 2; }
      else if ((lead & 0xF8) == 0xF0) { value = lead & 0x07u; extra = 3; }
      else Fail("bad UTF-8 in the Unicode table");
      // Checks the whole character at once, so the loop below can read its continuation bytes
      // without further bounds tests.
      if (at + 1 + static_cast<std::size_t>(extra) > bytes.size()) Fail("truncated Unicode table");
      for (int i = 1; i <= extra; ++i) {
        const std::uint8_t next = bytes[at + static_cast<std::size_t>(i)];
        if ((next & 0xC0) != 0x80) Fail("bad UTF-8 in the Unicode table");
        // Each continuation byte adds six bits: E2 96 BA goes 0x2, 0x96, 0x25BA.
        value = value << 6 | (next & 0x3Fu);
      }
      at += 1 + static_cast<std::size_t>(extra);
      // Characters inside sequences are still decoded, because that is how the position advances
      // to the next marker.
      if (!inSequences) Map(font, value, glyph);
    }
  }
}

}  // namespace

PsfFont ParsePsf(const std::vector<std::uint8_t>& bytes) {
  PsfFont font;
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    const std::uint8_t mode = bytes[2];
    font.width = 8;
    font.height = bytes[3];
    font.bytesPerRow = 1;
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    // A PSF1 row is one byte, so the height is also the glyph's size in bytes.
    ReadGlyphs(bytes, 4, count, static_cast<std::size_t>(font.height), font);
    if (!(mode & 0x06)) Fail("the font has no Unicode table");
    ReadPsf1Table(bytes, 4 + count * static_cast<std::size_t>(font.height), font);
  } else if (bytes.size() >= 32 && ReadLe32(bytes, 0) == 0x864AB572u) {
    const std::uint32_t headerSize = ReadLe32(bytes, 8);
    const std::uint32_t flags = ReadLe32(bytes, 12);
    const std::uint32_t count = ReadLe32(bytes, 16);
    const std::uint32_t glyphBytes = ReadLe32(bytes, 20);
    font.height = static_cast<int>(ReadLe32(bytes, 24));
    font.width = static_cast<int>(ReadLe32(bytes, 28));
    // Header values too large for int turn negative in the casts and fail here too. The limits
    // also keep the size product below small, at most 8 * 64 = 512 bytes.
    if (font.width <= 0 || font.width > 64 || font.height <= 0 || font.height > 64) Fail("implausible glyph size");
    // Rows are padded to whole bytes: a width of 9 takes 2.
    font.bytesPerRow = (font.width + 7) / 8;
    if (glyphBytes != static_cast<std::uint32_t>(font.bytesPerRow * font.height)) Fail("glyph size does not match its width and height");
    if (count > 65536) Fail("implausible glyph count");
    ReadGlyphs(bytes, headerSize, count, glyphBytes, font);
    if (!(flags & 0x01)) Fail("the font has no Unicode table");
    // ReadGlyphs has already shown that the glyph data ends within the file, so this offset is at
    // most bytes.size().
    ReadPsf2Table(bytes, headerSize + static_cast<std::size_t>(count) * glyphBytes, font);
  } else {
    Fail("not a PSF1 or PSF2 font (bad magic number)");
  }
  return font;
}

PsfFont ReadPsfFile(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot open the file");
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[8192];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  int error = Z_OK;
  const char* message = gzerror(file, &error);
  // Copied before gzclose, after which zlib's message is no longer available.
  const std::string reason = (got < 0 && message != nullptr) ? message : "";
  gzclose(file);
  if (got < 0) Fail("cannot decompress the file: " + reason);
  return ParsePsf(bytes);
}

namespace {

// Characters some console fonts draw under a neighbouring code point.
struct LookAlike {
  char32_t wanted;
  char32_t shownBy;
};

constexpr LookAlike kLookAlikes[] = {
    {0x25BA, 0x25B6},  // black right-pointing pointer: black right-pointing triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer: black left-pointing triangle
};

// Returns a pointer into font.glyphs, valid only while the font lives and its glyphs stay
// unchanged, or nullptr if neither the character nor a look-alike is mapped.
const std::vector<std::uint8_t>* GlyphFor(const PsfFont& font, char32_t codePoint) {
  auto found = font.glyphOf.find(codePoint);
  if (found == font.glyphOf.end()) {
    for (const LookAlike& alike : kLookAlikes) {
      if (alike.wanted == codePoint) found = font.glyphOf.find(alike.shownBy);
    }
  }
  if (found == font.glyphOf.end()) return nullptr;
  // The index needs no check: both table readers number glyphs from 0 to glyphs.size() - 1.
  return &font.glyphs[static_cast<std::size_t>(found->second)];
}

// One glyph brought from `fromHeight` rows to `height` (half or double). Box-drawing, block and
// shade characters fill their cell by design, so their rows are doubled or merged in pairs; any
// other glyph keeps its drawn size, its ink moved to the same relative height in the new cell,
// unless it is too tall for it and is merged in pairs too.
std::vector<std::uint8_t> Rescaled(const std::vector<std::uint8_t>& glyph, int fromHeight, int height,
                                   char32_t codePoint) {
  if (fromHeight == height) return glyph;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(height), 0);
  const auto from = [&](int row) { return glyph[static_cast<std::size_t>(row)]; };
  // These starting values mean "no ink"; a blank glyph leaves inkBottom at -1.
  int inkTop = fromHeight;
  int inkBottom = -1;
  for (int row = 0; row < fromHeight; ++row) {
    if (from(row) != 0) {
      inkTop = std::min(inkTop, row);
      inkBottom = row;
    }
  }
  const bool fillsCell = codePoint >= 0x2500 && codePoint <= 0x259F;
  const int inkHeight = inkBottom - inkTop + 1;
  if (inkBottom >= 0 && !fillsCell && inkHeight <= height) {
    // The sum of the ink's first and last rows is twice its middle, hence the doubled divisor;
    // adding fromHeight rounds to nearest. Ink in rows 12 to 13 of 16, brought to 8 rows, gives
    // (25 * 8 + 16) / 32 = 6.
    const int middle = ((inkTop + inkBottom) * height + fromHeight) / (2 * fromHeight);
    // The clamp keeps all the ink inside the cell. In the same example top is 6, and the two rows
    // land in 6 and 7, the last of the cell.
    const int top = std::clamp(middle - (inkHeight - 1) / 2, 0, height - inkHeight);
    for (int row = 0; row < inkHeight; ++row) rows[static_cast<std::size_t>(top + row)] = from(inkTop + row);
  } else if (fromHeight * 2 == height) {
    for (int row = 0; row < height; ++row) rows[static_cast<std::size_t>(row)] = from(row / 2);
  } else {
    for (int row = 0; row < height; ++row) {
      // OR keeps a pixel set in either row of the pair, so one-row strokes survive. Reading row 2
      // * row + 1 relies on fromHeight being twice the height, which Cp437Bitmaps checks
      // beforehand.
      rows[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(from(2 * row) | from(2 * row + 1));
    }
  }
  return rows;
}

// Rescaling and the output table both treat a glyph as one byte per row, which holds only at this
// width.
void RequireEightWide(const PsfFont& font) {
  if (font.width != 8) Fail("expected glyphs 8 pixels wide, found " + std::to_string(font.width));
}

}  // namespace

std::vector<std::uint8_t> Cp437Bitmaps(const PsfFont& font, const PsfFont& other, int height) {
  RequireEightWide(font);
  RequireEightWide(other);
  if (font.height != height) {
    Fail("expected glyphs " + std::to_string(height) + " pixels high, found " + std::to_string(font.height));
  }
  if (other.height * 2 != height && height * 2 != other.height) Fail("the other font's height is not half or double");
  std::vector<std::uint8_t> out(256 * static_cast<std::size_t>(height), 0);
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t codePoint = platform::kCp437ToUnicode[static_cast<std::size_t>(byte)];
    std::vector<std::uint8_t> rows;
    // GlyphFor tries look-alikes too, so a look-alike in the main font beats the exact character
    // in the other one.
    if (const auto* own = GlyphFor(font, codePoint)) {
      rows = Rescaled(*own, height, height, codePoint);
    } else if (const auto* borrowed = GlyphFor(other, codePoint)) {
      rows = Rescaled(*borrowed, other.height, height, codePoint);
    } else if (byte == 0) {
      // The table starts zeroed, so skipping the copy leaves this cell blank.
      continue;  // NUL shows as a blank cell
    } else {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
      Fail("no glyph for code page 437 byte " + std::to_string(byte) + " (" + name + ")");
    }
    // Rescaled returns exactly height rows here, so cells never overlap; at height 16, byte 65
    // starts at offset 1040.
    std::copy(rows.begin(), rows.end(), out.begin() + byte * height);
  }
  return out;
}

}  // namespace fontgen
