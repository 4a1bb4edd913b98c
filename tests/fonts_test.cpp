// The text rendering: where each of the game's large texts lands, the placement by the top-left
// corner, clipping, the 8 × 16 echo cells, and the generated glyph tables.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "platform/fonts/font_tables.h"
#include "platform/fonts/fonts.h"
#include "platform/framebuffer.h"
#include "tests/support/support.h"

namespace {

using platform::Framebuffer;
using platform::TextStyle;
using platform::kScreenHeight;
using platform::kScreenWidth;
using testsupport::Rect;

// Tests tell text from background by this colour, so a new Framebuffer must not already contain
// it.
constexpr int kInk = 15;

// Starts from a new framebuffer on each call, so two results can be compared without one text
// showing in the other.
std::unique_ptr<Framebuffer> Drawn(const TextStyle& style, int x, int y, const std::string& text, int color = kInk) {
  auto fb = std::make_unique<Framebuffer>();
  platform::fonts::DrawText(*fb, style, x, y, text, color);
  return fb;
}

bool SamePixels(const Framebuffer& a, const Framebuffer& b) { return a.pixels == b.pixels; }

// The ink of a text placed at (x, y). Placement does not change the pattern, so a text drawn there
// whole sets as many pixels as at a probe position well inside the screen; fewer means the screen's
// edge cut it.
struct Ink {
  // Without a box there is no ink on the screen, and callers must check that before using it. When
  // the probe itself comes too near an edge, `whole` is false even if the placed text was not cut.
  std::optional<Rect> box;
  bool whole = false;
};

// Draws the text twice, at the probe position and at the wanted one, and compares the number of
// inked pixels. The box comes from the wanted position alone.
Ink InkOf(const TextStyle& style, int x, int y, const std::string& text) {
  constexpr int kProbe = 20;
  const auto probe = Drawn(style, kProbe, kProbe, text);
  const auto probeBox = testsupport::BoundingBox(*probe, kInk);
  // The probe is a fair measure only if it was not cut itself. Ink that stops at least one pixel
  // short of all four edges shows that; ink on an edge might continue beyond it.
  const bool probeClear = probeBox && probeBox->x1 > 0 && probeBox->y1 > 0 && probeBox->x2 < kScreenWidth - 1 &&
                          probeBox->y2 < kScreenHeight - 1;
  const auto placed = Drawn(style, x, y, text);
  return Ink{testsupport::BoundingBox(*placed, kInk),
             probeClear && testsupport::CountPixels(*placed, kInk) == testsupport::CountPixels(*probe, kInk)};
}

// Corners are inclusive on both sides, so ink lying on the area's last row or column still counts
// as inside.
bool Inside(const Rect& box, const Rect& area) {
  return box.x1 >= area.x1 && box.y1 >= area.y1 && box.x2 <= area.x2 && box.y2 <= area.y2;
}

// The three values are font, direction and size. Font 0 is the bitmap font, 1 the triplex and 2
// the small stroked one.
constexpr TextStyle kBitmap{0, 0, 1};
constexpr TextStyle Triplex(int size) { return TextStyle{1, 0, size}; }
constexpr TextStyle kNames{2, 0, 6};

// --- The game's texts where the game puts them -------------------------------------------------

struct Fit {
  const char* what;
  TextStyle style;
  int x;
  int y;
  std::string text;
  Rect within;  // both corners included
};

// Each rectangle stops one pixel before the neighbour it must not touch: the title ends by 179
// because the licence line begins at 180, and PLAYER by 359 because SCORE begins at 360.
const Fit kFits[] = {
    // The welcome panel is x 160..480, y 120..360; the licence line starts at y = 180.
    {"welcome title in its panel, above the licence line", Triplex(3), 180, 140, "WELCOME TO \"KORVANEL\"",
     {160, 120, 480, 179}},
    // The game-over panel is x 160..480, y 140..310; the table's rows start at y = 200.
    {"PLAYER ends before SCORE begins", Triplex(4), 180, 160, "PLAYER", {160, 140, 359, 199}},
    {"SCORE inside the panel", Triplex(4), 360, 160, "SCORE", {360, 140, 480, 199}},
    {"a score in its column, above the next row", kNames, 400, 200, "64", {400, 200, 480, 219}},
    {"WELCOME at size 10 on the screen", Triplex(10), 100, 240, "WELCOME", {0, 0, kScreenWidth - 1, kScreenHeight - 1}},
};

TEST(TextFits, GameTextsStayInsideTheirPlaces) {
  for (const Fit& fit : kFits) {
    SCOPED_TRACE(fit.what);
    const Ink ink = InkOf(fit.style, fit.x, fit.y, fit.text);
    ASSERT_TRUE(ink.box.has_value());
    // Clipped ink lies on the screen by definition, so for WELCOME at size 10, whose rectangle is
    // the full screen, this is the check that can fail.
    EXPECT_TRUE(ink.whole);
    EXPECT_TRUE(Inside(*ink.box, fit.within)) << testing::PrintToString(*ink.box);
  }
}

// Every byte a name can start with (line input takes 32 to 255) that draws: a player's initial
// is that byte upper-cased, so the small letters a to z never are one. Space and the no-break
// space (255) draw nothing, as a blank initial always has.
bool CanBeAVisibleInitial(int byte) { return byte > 32 && byte < 255 && !(byte >= 'a' && byte <= 'z'); }

TEST(TextFits, EveryInitialInsideItsBox) {
  // The bottom-right box of the 9 x 9 board: top-left spot (320, 360), the initial at (333, 360).
  const Rect interior{321, 361, 359, 399};
  // The counter is an int because a char could not count to 255 on platforms where it is signed;
  // the cast comes at the call.
  for (int c = 32; c <= 255; ++c) {
    if (!CanBeAVisibleInitial(c)) continue;
    SCOPED_TRACE("initial " + std::to_string(c));
    const Ink ink = InkOf(Triplex(4), 333, 360, std::string(1, static_cast<char>(c)));
    ASSERT_TRUE(ink.box.has_value());
    EXPECT_TRUE(Inside(*ink.box, interior)) << testing::PrintToString(*ink.box);
  }
}

TEST(TextFits, TenCharacterNamesOfAnyGlyphEndBeforeTheScoreAndKeepToTheirRow) {
  // A name of ten copies of each character that draws: rows are 20 pixels apart from y = 200,
  // and the scores start at x = 400.
  const Rect row{190, 200, 399, 219};
  // The two spaces, 32 and 255, are left out because they leave no ink and the box would be empty.
  for (int c = 33; c <= 254; ++c) {
    SCOPED_TRACE("character " + std::to_string(c));
    const Ink ink = InkOf(kNames, 190, 200, std::string(10, static_cast<char>(c)));
    ASSERT_TRUE(ink.box.has_value());
    EXPECT_TRUE(Inside(*ink.box, row)) << testing::PrintToString(*ink.box);
  }
}

TEST(TextFits, WelcomeGrowsWithEverySizeAndStaysOnTheScreen) {
  std::optional<Rect> previous;
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE("size " + std::to_string(k));
    // The corner moves left and down as the text grows, from (250, 40) at size 0 to (100, 240) at
    // size 10, the place also checked among the game's texts.
    const Ink ink = InkOf(Triplex(k), 250 - 15 * k, 2 * k * k + 40, "WELCOME");
    ASSERT_TRUE(ink.box.has_value());
    EXPECT_TRUE(ink.whole);
    const int width = ink.box->x2 - ink.box->x1 + 1;
    const int height = ink.box->y2 - ink.box->y1 + 1;
    if (k == 0) {
      EXPECT_GE(height, 4) << "size 0 should still read as a word";
    }
    if (previous) {
      // Growth is strict and measured in ink, so two neighbouring sizes that round to the same
      // width or height fail.
      EXPECT_GT(width, previous->x2 - previous->x1 + 1);
      EXPECT_GT(height, previous->y2 - previous->y1 + 1);
    }
    previous = ink.box;
  }
}

// --- Placement, extent and what is written ------------------------------------------------------

struct Styled {
  const char* what;
  TextStyle style;
  std::string full;  // a character whose ink reaches the foot of TextHeight
  int clearance;     // rows between the text's top and its tallest glyph: one font unit, rounded
};

// The full block fills its whole 8 x 8 cell, hence a clearance of 0 at both bitmap sizes. For the
// stroked fonts "H" marks the foot, and the clearance grows with the scale, from 0 rows at size 0
// to 4 at size 10.
const Styled kStyles[] = {
    {"bitmap size 1", {0, 0, 1}, "\xDB", 0},  {"bitmap size 3", {0, 0, 3}, "\xDB", 0},
    {"triplex size 0", Triplex(0), "H", 0},   {"triplex size 4", Triplex(4), "H", 1},
    {"triplex size 10", Triplex(10), "H", 4}, {"small size 6", kNames, "H", 1},
};

TEST(TextPlacement, TopLeftCornerAndHeight) {
  for (const Styled& s : kStyles) {
    SCOPED_TRACE(s.what);
    // Brackets and parentheses are a stroked font's tallest glyphs: one unit below the top, so
    // that a text hung from a line keeps off it.
    const auto tall = testsupport::BoundingBox(*Drawn(s.style, 100, 100, "([|" + s.full + "gjy)"), kInk);
    ASSERT_TRUE(tall.has_value());
    EXPECT_EQ(tall->y1, 100 + s.clearance);
    // No glyph reaches above the top or left of the corner, whichever begins the text.
    for (int c = 33; c <= 254; ++c) {
      // Glyphs are drawn singly because in a longer text one that leans left past its origin would
      // be hidden by the text before it.
      const auto box = testsupport::BoundingBox(*Drawn(s.style, 100, 100, std::string(1, static_cast<char>(c))), kInk);
      ASSERT_TRUE(box.has_value()) << "character " << c;
      EXPECT_GE(box->x1, 100) << "character " << c;
      EXPECT_GE(box->y1, 100) << "character " << c;
    }
    const auto foot = testsupport::BoundingBox(*Drawn(s.style, 100, 100, s.full), kInk);
    ASSERT_TRUE(foot.has_value());
    // The last row of ink is inclusive, hence the - 1: a height of 8 from y = 100 ends at 107.
    EXPECT_EQ(foot->y2, 100 + platform::fonts::TextHeight(s.style) - 1);
  }
}

TEST(TextPlacement, MovingTheCornerMovesEveryPixel) {
  for (const Styled& s : kStyles) {
    SCOPED_TRACE(s.what);
    const auto here = Drawn(s.style, 50, 60, "Kg\"@");
    const auto there = Drawn(s.style, 50 + 37, 60 + 23, "Kg\"@");
    int differences = 0;
    // The limits keep the shifted position on the screen, since (x + 37, y + 23) must still be a
    // valid pixel.
    for (int y = 0; y < kScreenHeight - 23; ++y) {
      for (int x = 0; x < kScreenWidth - 37; ++x) differences += here->At(x, y) != there->At(x + 37, y + 23);
    }
    EXPECT_EQ(differences, 0);
  }
}

TEST(TextPlacement, TextWidthIsWhereTheNextTextContinues) {
  for (const Styled& s : kStyles) {
    SCOPED_TRACE(s.what);
    const std::string head = "WELCOME TO ";
    const std::string tail = "\"KORVANEL\" mw";
    const auto whole = Drawn(s.style, 10, 100, head + tail);
    auto pieces = Drawn(s.style, 10, 100, head);
    // The head ends in a space, which advances without leaving ink. A width taken from the drawn
    // pixels would put the tail too far left.
    platform::fonts::DrawText(*pieces, s.style, 10 + platform::fonts::TextWidth(s.style, head), 100, tail, kInk);
    EXPECT_TRUE(SamePixels(*whole, *pieces));
    // Widths must add up exactly. Rounding the total of a string instead of each character's
    // advance could make the parts differ from the whole by a pixel.
    EXPECT_EQ(platform::fonts::TextWidth(s.style, head + tail),
              platform::fonts::TextWidth(s.style, head) + platform::fonts::TextWidth(s.style, tail));
  }
}

TEST(TextPlacement, OnlyTheGlyphsPixelsAreWritten) {
  for (const Styled& s : kStyles) {
    SCOPED_TRACE(s.what);
    auto fb = std::make_unique<Framebuffer>();
    for (int y = 0; y < kScreenHeight; ++y) {
      // The values run from 1 to 15, so a 0 found later can come only from the text, which is
      // drawn in colour 0.
      for (int x = 0; x < kScreenWidth; ++x) fb->Set(x, y, 1 + (x * 7 + y * 3) % 15);  // never colour 0
    }
    const auto before = std::make_unique<Framebuffer>(*fb);
    platform::fonts::DrawText(*fb, s.style, 30, 40, "Hello, (World) #1", 0);
    const auto alone = Drawn(s.style, 30, 40, "Hello, (World) #1");
    int wrong = 0;
    int written = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool glyph = alone->At(x, y) == kInk;
        written += glyph;
        // Glyph pixels must have turned 0 and the others must have kept their old colour. A text
        // that also painted a background behind its letters would fail in the second half.
        wrong += glyph ? fb->At(x, y) != 0 : fb->At(x, y) != before->At(x, y);
      }
    }
    // Without this, a text that drew nothing would pass, as no pixel would be wrong.
    EXPECT_GT(written, 0);
    EXPECT_EQ(wrong, 0);
  }
}

struct Edge {
  int x;
  int y;
};

// Straddling each edge and corner, and far outside (where wrap-around or overflow would show).
const Edge kEdges[] = {{-9, 200},   {620, 200},   {300, -9},         {300, 470},        {-20, -20}, {630, 472},
                       {-100000, 200}, {100000, 200}, {300, INT_MIN / 2}, {INT_MAX, INT_MAX}, {INT_MIN, 0}};

TEST(TextClipping, OnlyTheOnScreenPartOfATextAppears) {
  constexpr int kRefX = 200;
  constexpr int kRefY = 200;
  for (const Styled& s : kStyles) {
    // The reference must fit on the screen from (200, 200) in all the styles. A part cut off here
    // would be missing from the expected picture when the text is moved left or up.
    const auto reference = Drawn(s.style, kRefX, kRefY, "MW(g)");
    for (const Edge& e : kEdges) {
      SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(e.x) + ", " + std::to_string(e.y));
      const auto fb = Drawn(s.style, e.x, e.y, "MW(g)");
      // The offset needs the wider type because INT_MIN - 200 does not fit in an int. For x = -9
      // it is -209, so screen column 0 is compared with reference column 209, the text's tenth.
      const long long dx = static_cast<long long>(e.x) - kRefX;
      const long long dy = static_cast<long long>(e.y) - kRefY;
      int wrong = 0;
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          const long long rx = x - dx;
          const long long ry = y - dy;
          // The range test comes first, which makes the casts to int lossless and keeps At within
          // the screen. Positions outside the reference count as empty.
          const bool expected = rx >= 0 && ry >= 0 && rx < kScreenWidth && ry < kScreenHeight &&
                                reference->At(static_cast<int>(rx), static_cast<int>(ry)) == kInk;
          wrong += expected != (fb->At(x, y) == kInk);
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// --- Fonts and sizes -----------------------------------------------------------------------------

struct SameAs {
  const char* what;
  TextStyle style;
  std::string text;
  TextStyle expectedStyle;
  std::string expectedText;
};

// An unknown font falls back to size 1 whatever size was asked for, 4 and 7 included. The strings
// are split after some escapes because B, C and D are hex digits: "\x01B" would be read as one
// escape.
const SameAs kSameAs[] = {
    {"font 11 is font 0 at size 1", {11, 0, 4}, "Esc=Quit", {0, 0, 1}, "Esc=Quit"},
    {"font 3 is font 0 at size 1", {3, 0, 1}, "Esc=Quit", {0, 0, 1}, "Esc=Quit"},
    {"font -1 is font 0 at size 1", {-1, 0, 7}, "Esc=Quit", {0, 0, 1}, "Esc=Quit"},
    {"the direction is ignored", {1, 1, 4}, "AB", {1, 0, 4}, "AB"},
    {"triplex above size 10 is size 10", Triplex(14), "AB", Triplex(10), "AB"},
    {"triplex below size 0 is size 0", Triplex(-3), "AB", Triplex(0), "AB"},
    {"triplex: control bytes advance as spaces", Triplex(4), "A\x01" "B\x1F" "C\x0D" "D", Triplex(4), "A B C D"},
    {"small: control bytes advance as spaces", kNames, "\x07t\x1B", kNames, " t "},
    {"the no-break space is a space", Triplex(4), "A\xFF" "B", Triplex(4), "A B"},
};

TEST(TextFonts, StylesThatDrawAsAnother) {
  for (const SameAs& c : kSameAs) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(SamePixels(*Drawn(c.style, 100, 100, c.text), *Drawn(c.expectedStyle, 100, 100, c.expectedText)));
    // Pixels alone would miss a trailing control byte or space, which changes the width but draws
    // nothing.
    EXPECT_EQ(platform::fonts::TextWidth(c.style, c.text), platform::fonts::TextWidth(c.expectedStyle, c.expectedText));
    EXPECT_EQ(platform::fonts::TextHeight(c.style), platform::fonts::TextHeight(c.expectedStyle));
  }
}

TEST(TextFonts, BitmapSizeMakesEachPixelABlock) {
  const auto one = Drawn(kBitmap, 0, 0, "Ag\xB3");
  for (const int size : {2, 3, 10}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const auto big = Drawn(TextStyle{0, 0, size}, 0, 0, "Ag\xB3");
    int wrong = 0;
    for (int y = 0; y < 8 * size; ++y) {
      // Dividing by the size maps a block back to its source pixel: at size 3, (7, 4) must match
      // (2, 1) of the plain text. Three characters of 8 pixels give the 24 columns.
      for (int x = 0; x < 24 * size && x < kScreenWidth; ++x) wrong += big->At(x, y) != one->At(x / size, y / size);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(platform::fonts::TextWidth(TextStyle{0, 0, size}, "Ag\xB3"), 24 * size);
  }
}

// --- The 8 x 16 cells of the line-input echo ---------------------------------------------------

struct Cell {
  std::uint8_t character;
  int foregroundPixels;  // -1: some, not all
};

// A full block sets all 128 pixels of the 8 x 16 cell and a space none. Byte 1 must show a picture
// here, although the stroked fonts treat control bytes as spaces.
const Cell kCells[] = {{' ', 0}, {0xDB, 128}, {'A', -1}, {0xB3, -1}, {0x01, -1}};

TEST(EchoCell, PaintsAllOfItsPixelsAndNoOther) {
  for (const Cell& c : kCells) {
    SCOPED_TRACE("character " + std::to_string(c.character));
    auto fb = std::make_unique<Framebuffer>();
    // The fill colour differs from both colours of the cell, so pixels left untouched can be told
    // from painted background.
    fb->pixels.fill(9);
    platform::fonts::DrawCell8x16(*fb, 96, 48, c.character, 7, 0);
    const Rect cell{96, 48, 103, 63};
    const int foreground = testsupport::CountPixels(*fb, 7, cell);
    // The two counts adding up to 128 shows that the cell is opaque: the pixels around the
    // character are painted too, which wipes out what stood there before.
    EXPECT_EQ(foreground + testsupport::CountPixels(*fb, 0, cell), 128);
    EXPECT_EQ(testsupport::CountPixels(*fb, 9), kScreenWidth * kScreenHeight - 128);
    if (c.foregroundPixels >= 0) {
      EXPECT_EQ(foreground, c.foregroundPixels);
    } else {
      EXPECT_GT(foreground, 0);
      EXPECT_LT(foreground, 128);
    }
  }
}

TEST(EchoCell, ClippedAtTheCorner) {
  auto fb = std::make_unique<Framebuffer>();
  fb->pixels.fill(9);
  platform::fonts::DrawCell8x16(*fb, kScreenWidth - 3, kScreenHeight - 5, 0xDB, 7, 0);
  // Three columns and five rows of the cell remain on the screen. The full block makes all of them
  // foreground, so the count is exact.
  EXPECT_EQ(testsupport::CountPixels(*fb, 7), 3 * 5);
  // The same count within the corner shows that no pixel wrapped round to another row.
  EXPECT_EQ(testsupport::CountPixels(*fb, 7, Rect{kScreenWidth - 3, kScreenHeight - 5}), 3 * 5);
}

// --- The generated tables ------------------------------------------------------------------------

struct Bitmaps {
  const char* what;
  const std::uint8_t* rows;  // 256 glyphs of `height` rows
  int height;
};

// Both tables are seen as one run of bytes, so a glyph starts at its byte value times the height
// and the same checks serve both sizes.
const Bitmaps kBitmaps[] = {
    {"8 x 8", &platform::fonts::kGlyphs8x8[0][0], 8},
    {"8 x 16", &platform::fonts::kGlyphs8x16[0][0], 16},
};

int InkOfGlyph(const Bitmaps& font, int byte) {
  int ink = 0;
  // A row is one byte with a bit for each pixel, so the population count is its number of set
  // pixels; a full 8 x 8 block gives 64.
  for (int row = 0; row < font.height; ++row) ink += std::popcount(font.rows[byte * font.height + row]);
  return ink;
}

struct RowRule {
  const char* what;
  int byte;
  bool (*holds)(const std::uint8_t* rows, int height);
};

// The rules take the height as a parameter, so "upper half" is 4 rows in one table and 8 in the
// other. The value 0xF0 for the left half fixes the bit order: the high bit is the leftmost pixel.
// The bar rules also reject blank glyphs, which would otherwise pass as uniform.
const RowRule kRowRules[] = {
    {"full block all set", 0xDB,
     [](const std::uint8_t* r, int h) { for (int i = 0; i < h; ++i) if (r[i] != 0xFF) return false; return true; }},
    {"upper half block", 0xDF,
     [](const std::uint8_t* r, int h) { for (int i = 0; i < h; ++i) if (r[i] != (i < h / 2 ? 0xFF : 0)) return false; return true; }},
    {"lower half block", 0xDC,
     [](const std::uint8_t* r, int h) { for (int i = 0; i < h; ++i) if (r[i] != (i < h / 2 ? 0 : 0xFF)) return false; return true; }},
    {"left half block", 0xDD,
     [](const std::uint8_t* r, int h) { for (int i = 0; i < h; ++i) if (r[i] != 0xF0) return false; return true; }},
    {"vertical bar: one column pattern top to bottom", 0xB3,
     [](const std::uint8_t* r, int h) { for (int i = 0; i < h; ++i) if (r[i] != r[0] || r[i] == 0 || r[i] == 0xFF) return false; return true; }},
    {"horizontal bar: full rows and empty rows only", 0xC4,
     [](const std::uint8_t* r, int h) { int full = 0; for (int i = 0; i < h; ++i) { if (r[i] == 0xFF) ++full; else if (r[i] != 0) return false; } return full > 0; }},
    {"space is blank", 0x20,
     [](const std::uint8_t* r, int h) { for (int i = 0; i < h; ++i) if (r[i] != 0) return false; return true; }},
    {"NUL is blank", 0x00,
     [](const std::uint8_t* r, int h) { for (int i = 0; i < h; ++i) if (r[i] != 0) return false; return true; }},
};

TEST(GeneratedBitmaps, CodePageLandmarks) {
  for (const Bitmaps& font : kBitmaps) {
    for (const RowRule& rule : kRowRules) {
      SCOPED_TRACE(std::string(font.what) + ": " + rule.what);
      EXPECT_TRUE(rule.holds(font.rows + rule.byte * font.height, font.height));
    }
    SCOPED_TRACE(font.what);
    // The shades are compared by amount of ink, which leaves their dot patterns free.
    EXPECT_LT(InkOfGlyph(font, 0xB0), InkOfGlyph(font, 0xB1)) << "light shade lighter than medium";
    EXPECT_LT(InkOfGlyph(font, 0xB1), InkOfGlyph(font, 0xB2)) << "medium shade lighter than dark";
  }
}

TEST(GeneratedBitmaps, EveryVisibleCharacterHasInk) {
  for (const Bitmaps& font : kBitmaps) {
    // Byte 0 is not in this range because its glyph must be blank, which the landmark rules check.
    for (int byte = 1; byte < 255; ++byte) {
      if (byte == 0x20) continue;
      EXPECT_GT(InkOfGlyph(font, byte), 0) << font.what << " byte " << byte;
    }
    EXPECT_EQ(InkOfGlyph(font, 0xFF), 0) << font.what << ": the no-break space";
  }
}

struct Stroked {
  const char* what;
  const platform::fonts::StrokeFont* font;
};

const Stroked kStrokeFonts[] = {{"triplex", &platform::fonts::kTriplexFont}, {"small", &platform::fonts::kSmallFont}};

TEST(GeneratedStrokes, EveryGlyphButTheTwoSpacesHasStrokesAndAdvances) {
  for (const Stroked& s : kStrokeFonts) {
    // Vertical coordinates grow downwards, so the top has the smaller value.
    EXPECT_LT(s.font->top, s.font->baseline) << s.what;
    for (int i = 0; i < platform::fonts::kStrokeGlyphCount; ++i) {
      const auto& glyph = s.font->glyphs[i];
      const int byte = platform::fonts::kFirstStrokeChar + i;
      SCOPED_TRACE(std::string(s.what) + " character " + std::to_string(byte));
      // This applies to the two spaces as well: without a positive width they would not move the
      // text on.
      EXPECT_GT(glyph.right - glyph.left, 0);
      if (byte == 32 || byte == 255) {
        EXPECT_EQ(glyph.count, 0) << "space";
        continue;
      }
      // The stop on failure matters, since an empty glyph has no first point of its own to look
      // at.
      ASSERT_GT(glyph.count, 0);
      // A glyph's points lie in an array shared by the whole font, starting at `first`. If its
      // first point did not start a stroke, there would be no earlier point of the glyph to draw
      // from.
      EXPECT_TRUE(s.font->points[glyph.first].startsStroke);
      // No point may lie above the font's top, which is what keeps ink from rising above the
      // corner where a text is placed.
      for (int p = 0; p < glyph.count; ++p) EXPECT_GE(s.font->points[glyph.first + p].y, s.font->top);
    }
  }
}

}  // namespace
