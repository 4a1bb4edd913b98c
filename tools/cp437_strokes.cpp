// How each code page 437 glyph past ASCII is made from Hershey glyphs. Hershey units: y grows
// downwards, the capitals stand from y = -12 to the baseline y = 9, the small letters from -5.
//
// A text's top lies one unit above the highest point of the ASCII glyphs (y = -16), and an initial
// must not reach above them or it would touch its box's top edge: so an accent over a capital has
// the room between -15 and -9 only, and the capital under it is drawn lower, 15 units high instead of 21. Accents
// keep three units clear of their letter, so that they stay apart in the small font's names.
#include "tools/cp437_strokes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fontgen {

namespace {

constexpr int kCapTop = -12;
constexpr int kBaseline = 9;
constexpr int kTallestAscii = -16;
// Wider glyphs would not fit a box: an initial has 26 units right of its start there.
constexpr int kMaxInkWidth = 23;
// The space an accent takes: over a capital, and over a small letter (whose top is -5).
constexpr int kCapitalAccentTop = -15;
constexpr int kCapitalAccentBottom = -9;
constexpr int kSmallAccentTop = -14;
constexpr int kSmallAccentBottom = -8;
constexpr int kSquashedCapitalHeight = 15;

using Stroke = std::vector<HersheyPoint>;

struct Ink {
  int left = INT_MAX;
  int right = INT_MIN;
  int top = INT_MAX;
  int bottom = INT_MIN;
};

Ink InkOf(const HersheyGlyph& glyph) {
  Ink ink;
  for (const Stroke& stroke : glyph.strokes) {
    for (const HersheyPoint& p : stroke) {
      ink.left = std::min(ink.left, p.x);
      ink.right = std::max(ink.right, p.x);
      ink.top = std::min(ink.top, p.y);
      ink.bottom = std::max(ink.bottom, p.y);
    }
  }
  return ink;
}

const HersheyGlyph& Ascii(const std::vector<HersheyGlyph>& set, char c, const char* setName) {
  const auto index = static_cast<std::size_t>(static_cast<unsigned char>(c) - 32);
  if (index >= set.size() || set[index].strokes.empty()) {
    throw std::runtime_error(std::string("the ") + setName + " set has no glyph at ASCII " +
                             std::to_string(static_cast<unsigned char>(c)));
  }
  return set[index];
}

int Round(double value) { return static_cast<int>(std::lround(value)); }

// Scaled by (sx, sy) about (ax, ay), then moved by (dx, dy). A mirrored glyph swaps its bearings.
HersheyGlyph Transformed(const HersheyGlyph& glyph, double sx, double sy, double ax, double ay, int dx, int dy) {
  HersheyGlyph out = glyph;
  for (Stroke& stroke : out.strokes) {
    for (HersheyPoint& p : stroke) {
      p.x = Round(ax + (p.x - ax) * sx) + dx;
      p.y = Round(ay + (p.y - ay) * sy) + dy;
    }
  }
  const int left = Round(ax + (glyph.left - ax) * sx) + dx;
  const int right = Round(ax + (glyph.right - ax) * sx) + dx;
  out.left = std::min(left, right);
  out.right = std::max(left, right);
  return out;
}

HersheyGlyph Moved(const HersheyGlyph& glyph, int dx, int dy) { return Transformed(glyph, 1, 1, 0, 0, dx, dy); }

// A glyph's bearings set `margin` units from its ink.
HersheyGlyph WithMargins(HersheyGlyph glyph, int margin) {
  const Ink ink = InkOf(glyph);
  glyph.left = ink.left - margin;
  glyph.right = ink.right + margin;
  return glyph;
}

void AddStrokes(HersheyGlyph& to, const HersheyGlyph& part) {
  to.strokes.insert(to.strokes.end(), part.strokes.begin(), part.strokes.end());
}

class Maker {
 public:
  explicit Maker(const StrokeSources& sources) : s_(sources) {}

  HersheyGlyph Make(int byte) const;

 private:
  enum class Accent { kAcute, kGrave, kCircumflex, kDiaeresis, kRing, kTilde, kCedilla };

  const HersheyGlyph& Roman(char c) const { return Ascii(*s_.roman, c, "roman"); }
  const HersheyGlyph& Greek(char c) const { return Ascii(*s_.greek, c, "Greek"); }
  const HersheyGlyph& Symbol(int index) const {
    return Ascii(*s_.symbols, static_cast<char>(32 + index), "symbol");
  }

  // A stroke of the font's weight: the triplex draws it twice, one unit apart.
  void AddStroke(HersheyGlyph& to, const Stroke& stroke) const {
    to.strokes.push_back(stroke);
    if (!s_.triplex) return;
    Stroke twin = stroke;
    for (HersheyPoint& p : twin) ++p.x;
    to.strokes.push_back(twin);
  }

  HersheyGlyph Accented(char base, Accent accent) const;
  HersheyGlyph Beside(char first, char second, int overlap) const;
  HersheyGlyph Superscript(char c, int dy) const;
  HersheyGlyph Fraction(char numerator, char denominator) const;
  HersheyGlyph Guillemets(bool pointingLeft) const;
  HersheyGlyph Outline(int byte) const;

  const StrokeSources& s_;
};

HersheyGlyph Maker::Accented(char base, Accent accent) const {
  HersheyGlyph glyph = Roman(base);
  if (base == 'i') {  // the dot gives way to the accent
    std::erase_if(glyph.strokes, [](const Stroke& stroke) {
      return std::all_of(stroke.begin(), stroke.end(), [](const HersheyPoint& p) { return p.y < kCapTop + 4; });
    });
  }
  const bool capital = base >= 'A' && base <= 'Z';
  if (capital && accent != Accent::kCedilla) {
    glyph = Transformed(glyph, 1, static_cast<double>(kSquashedCapitalHeight) / (kBaseline - kCapTop), 0, kBaseline,
                        0, 0);
  }
  const Ink ink = InkOf(glyph);
  const int cx = (ink.left + ink.right) / 2;
  const int top = capital ? kCapitalAccentTop : kSmallAccentTop;
  const int bottom = capital ? kCapitalAccentBottom : kSmallAccentBottom;
  const int mid = (top + bottom) / 2;
  switch (accent) {
    case Accent::kAcute: AddStroke(glyph, {{cx + 2, top}, {cx - 1, bottom}}); break;
    case Accent::kGrave: AddStroke(glyph, {{cx - 2, top}, {cx + 1, bottom}}); break;
    case Accent::kCircumflex: AddStroke(glyph, {{cx - 4, bottom}, {cx, top}, {cx + 4, bottom}}); break;
    case Accent::kTilde:
      AddStroke(glyph, {{cx - 4, bottom - 1}, {cx - 3, top + 1}, {cx - 1, top + 1}, {cx + 1, bottom - 1},
                        {cx + 3, bottom - 1}, {cx + 4, top + 1}});
      break;
    case Accent::kRing:
      AddStroke(glyph, {{cx - 1, bottom - 4}, {cx + 1, bottom - 4}, {cx + 2, bottom - 3}, {cx + 2, bottom - 1},
                        {cx + 1, bottom}, {cx - 1, bottom}, {cx - 2, bottom - 1}, {cx - 2, bottom - 3},
                        {cx - 1, bottom - 4}});
      break;
    case Accent::kDiaeresis: {
      // Two of the font's own full stops.
      const HersheyGlyph& stop = Roman('.');
      const Ink dot = InkOf(stop);
      const int dotX = (dot.left + dot.right) / 2;
      const int dotY = (dot.top + dot.bottom) / 2;
      const int gap = s_.triplex ? 4 : 3;
      AddStrokes(glyph, Moved(stop, cx - gap - dotX, mid - dotY));
      AddStrokes(glyph, Moved(stop, cx + gap - dotX, mid - dotY));
      break;
    }
    case Accent::kCedilla:
      AddStroke(glyph, {{cx, kBaseline}, {cx, kBaseline + 2}, {cx + 1, kBaseline + 2}, {cx + 2, kBaseline + 3},
                        {cx + 2, kBaseline + 4}, {cx + 1, kBaseline + 5}, {cx - 2, kBaseline + 5}});
      break;
  }
  return glyph;
}

// Two letters run together (æ, Æ): the second starts `overlap` units inside the first's ink; the
// pair is narrowed to the widest ink that fits a box.
HersheyGlyph Maker::Beside(char first, char second, int overlap) const {
  HersheyGlyph glyph = Roman(first);
  const HersheyGlyph& next = Roman(second);
  const int dx = InkOf(glyph).right - overlap - InkOf(next).left;
  AddStrokes(glyph, Moved(next, dx, 0));
  const Ink ink = InkOf(glyph);
  const int width = ink.right - ink.left;
  if (width > kMaxInkWidth) {
    glyph = Transformed(glyph, static_cast<double>(kMaxInkWidth) / width, 1, (ink.left + ink.right) / 2.0, 0, 0, 0);
  }
  return WithMargins(glyph, 2);
}

// Reduced, hanging from the capitals' top, then moved by dy.
HersheyGlyph Maker::Superscript(char c, int dy) const {
  return WithMargins(Transformed(Roman(c), 0.6, 0.6, 0, kCapTop, 0, dy), 2);
}

HersheyGlyph Maker::Fraction(char numerator, char denominator) const {
  HersheyGlyph glyph = Transformed(Roman(numerator), 0.5, 0.5, 0, kCapTop, -6, 0);
  AddStrokes(glyph, Transformed(Roman(denominator), 0.5, 0.5, 0, kBaseline, 6, 0));
  AddStroke(glyph, {{5, kCapTop}, {-5, kBaseline}});
  return WithMargins(glyph, 2);
}

HersheyGlyph Maker::Guillemets(bool pointingLeft) const {
  const HersheyGlyph& angle = Roman(pointingLeft ? '<' : '>');
  const Ink ink = InkOf(angle);
  const double midY = (ink.top + ink.bottom) / 2.0;
  HersheyGlyph glyph = Transformed(angle, 0.5, 0.5, 0, midY, -3, 0);
  AddStrokes(glyph, Transformed(angle, 0.5, 0.5, 0, midY, 3, 0));
  return WithMargins(glyph, 2);
}

// The 8 × 8 console glyph's outline, each pixel 3 units square, its top row level with the
// capitals' top: every edge between a set and a clear pixel, runs along a row or column joined.
HersheyGlyph Maker::Outline(int byte) const {
  constexpr int kUnit = 3;
  constexpr int kLeft = -4 * kUnit;
  const std::vector<std::uint8_t>& rows = *s_.bitmaps8x8;
  auto set = [&](int column, int row) {
    if (column < 0 || column > 7 || row < 0 || row > 7) return false;
    return (rows[static_cast<std::size_t>(byte * 8 + row)] & (0x80 >> column)) != 0;
  };
  HersheyGlyph glyph;
  glyph.left = kLeft - 1;
  glyph.right = kLeft + 8 * kUnit + 1;
  for (int row = 0; row <= 8; ++row) {  // horizontal edges, above each row
    for (int column = 0; column < 8;) {
      if (set(column, row - 1) == set(column, row)) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < 8 && set(column, row - 1) != set(column, row)) ++column;
      glyph.strokes.push_back({{kLeft + kUnit * start, kCapTop + kUnit * row},
                               {kLeft + kUnit * column, kCapTop + kUnit * row}});
    }
  }
  for (int column = 0; column <= 8; ++column) {  // vertical edges, left of each column
    for (int row = 0; row < 8;) {
      if (set(column - 1, row) == set(column, row)) {
        ++row;
        continue;
      }
      const int start = row;
      while (row < 8 && set(column - 1, row) != set(column, row)) ++row;
      glyph.strokes.push_back({{kLeft + kUnit * column, kCapTop + kUnit * start},
                               {kLeft + kUnit * column, kCapTop + kUnit * row}});
    }
  }
  return glyph;
}

HersheyGlyph Maker::Make(int byte) const {
  using A = Accent;
  switch (byte) {
    case 128: return Accented('C', A::kCedilla);
    case 129: return Accented('u', A::kDiaeresis);
    case 130: return Accented('e', A::kAcute);
    case 131: return Accented('a', A::kCircumflex);
    case 132: return Accented('a', A::kDiaeresis);
    case 133: return Accented('a', A::kGrave);
    case 134: return Accented('a', A::kRing);
    case 135: return Accented('c', A::kCedilla);
    case 136: return Accented('e', A::kCircumflex);
    case 137: return Accented('e', A::kDiaeresis);
    case 138: return Accented('e', A::kGrave);
    case 139: return Accented('i', A::kDiaeresis);
    case 140: return Accented('i', A::kCircumflex);
    case 141: return Accented('i', A::kGrave);
    case 142: return Accented('A', A::kDiaeresis);
    case 143: return Accented('A', A::kRing);
    case 144: return Accented('E', A::kAcute);
    case 145: return Beside('a', 'e', 3);
    case 146: return Beside('A', 'E', 6);
    case 147: return Accented('o', A::kCircumflex);
    case 148: return Accented('o', A::kDiaeresis);
    case 149: return Accented('o', A::kGrave);
    case 150: return Accented('u', A::kCircumflex);
    case 151: return Accented('u', A::kGrave);
    case 152: return Accented('y', A::kDiaeresis);
    case 153: return Accented('O', A::kDiaeresis);
    case 154: return Accented('U', A::kDiaeresis);
    case 155: {  // ¢
      HersheyGlyph glyph = Roman('c');
      const Ink ink = InkOf(glyph);
      const int cx = (ink.left + ink.right) / 2;
      AddStroke(glyph, {{cx, ink.top - 3}, {cx, ink.bottom + 3}});
      return glyph;
    }
    case 157: {  // ¥
      HersheyGlyph glyph = Roman('Y');
      const Ink ink = InkOf(glyph);
      const int cx = (ink.left + ink.right) / 2;
      AddStroke(glyph, {{cx - 6, 0}, {cx + 6, 0}});
      AddStroke(glyph, {{cx - 6, 3}, {cx + 6, 3}});
      return glyph;
    }
    case 160: return Accented('a', A::kAcute);
    case 161: return Accented('i', A::kAcute);
    case 162: return Accented('o', A::kAcute);
    case 163: return Accented('u', A::kAcute);
    case 164: return Accented('n', A::kTilde);
    case 165: return Accented('N', A::kTilde);
    case 166:    // ª
    case 167: {  // º
      HersheyGlyph glyph = Superscript(byte == 166 ? 'a' : 'o', -4);
      const Ink ink = InkOf(glyph);
      AddStroke(glyph, {{ink.left, ink.bottom + 2}, {ink.right, ink.bottom + 2}});
      return glyph;
    }
    case 168:  // ¿ and ¡: ? and ! turned upside down within the capitals' height
    case 173: return Transformed(Roman(byte == 168 ? '?' : '!'), -1, -1, 0, (kCapTop + kBaseline) / 2.0, 0, 0);
    case 169:    // ⌐
    case 170: {  // ¬
      HersheyGlyph glyph;
      const int side = byte == 169 ? -7 : 7;
      AddStroke(glyph, {{-side, -3}, {side, -3}, {side, 2}});
      return WithMargins(glyph, 3);
    }
    case 171: return Fraction('1', '2');
    case 172: return Fraction('1', '4');
    case 174: return Guillemets(true);
    case 175: return Guillemets(false);
    case 224: return Greek('a');  // α
    case 225: return Greek('b');  // ß, drawn as the code page's beta
    case 226: return Greek('C');  // Γ
    case 227: return Greek('p');  // π
    case 228: return Greek('R');  // Σ
    case 229: return Greek('r');  // σ
    case 230: return Greek('l');  // µ
    case 231: return Greek('s');  // τ
    case 232: return Greek('U');  // Φ
    case 233: return Greek('H');  // Θ
    case 234: return Greek('X');  // Ω
    case 235: return Greek('d');  // δ
    case 236: return Symbol(63);  // ∞
    case 237: return Greek('u');  // φ
    case 238: return Greek('e');  // ε
    case 239: return Symbol(71);  // ∩
    case 240: return Symbol(32);  // ≡
    case 241: return Symbol(1);   // ±
    case 242: return Symbol(7);   // ≥
    case 243: return Symbol(6);   // ≤
    case 246: return Symbol(88);  // ÷
    case 247: {                   // ≈: two of the symbol set's tildes
      const HersheyGlyph& tilde = Symbol(95);
      HersheyGlyph glyph = Moved(tilde, 0, -3);
      AddStrokes(glyph, Moved(tilde, 0, 3));
      return glyph;
    }
    case 248: return Symbol(64);  // °
    case 249: return Symbol(4);   // ∙
    case 250: {                   // ·: the full stop raised to the small letters' middle
      const Ink dot = InkOf(Roman('.'));
      return Moved(Roman('.'), 0, 2 - (dot.top + dot.bottom) / 2);
    }
    case 251: return Moved(Symbol(66), 0, 2);  // √, lowered off the text's top
    case 252: return Superscript('n', -3);
    case 253: return Superscript('2', 0);
    case 255: return s_.roman->front();  // the no-break space, as wide as a space
    default: return Outline(byte);  // the house, £, ₧, ƒ, box drawing, blocks, ⌠ ⌡, ■
  }
}

}  // namespace

std::vector<HersheyGlyph> Cp437ExtraGlyphs(const StrokeSources& sources) {
  if (sources.roman->empty() || !sources.roman->front().strokes.empty()) {
    throw std::runtime_error("the roman set has no blank space glyph");
  }
  const Maker maker(sources);
  std::vector<HersheyGlyph> glyphs;
  for (int byte = kFirstExtraChar; byte <= kLastChar; ++byte) {
    HersheyGlyph glyph = maker.Make(byte);
    glyph.number = 0;
    if (byte != kLastChar && glyph.strokes.empty()) {
      throw std::runtime_error("code page 437 byte " + std::to_string(byte) + " came out blank");
    }
    if (!glyph.strokes.empty() && InkOf(glyph).top < kTallestAscii) {
      throw std::runtime_error("code page 437 byte " + std::to_string(byte) + " reaches above the text's top");
    }
    glyphs.push_back(std::move(glyph));
  }
  return glyphs;
}

}  // namespace fontgen
