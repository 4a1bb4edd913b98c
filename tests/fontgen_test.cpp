// The build-time font generator run on broken and unusual inputs: every fault stops it with a
// message naming the file, and odd but valid inputs give the same tables as plain ones.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

namespace fs = std::filesystem;

// The generator is built next to the headless runner; the inputs are those the build uses.
const fs::path kFontgen = fs::path(KORVANEL_HEADLESS_BIN).parent_path() / "fontgen";
// These paths are handed to the generator as they stand. The bytes of the 8 x 16 font are also
// copied, still compressed, to a file without the .gz ending, and the message expected then shows
// that the content must be unpacked whatever the name.
const std::string kVga8 = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";
const std::string kVga16 = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
const std::string kTriplex = "/usr/share/hershey-fonts/rowmant.jhf";
const std::string kSmall = "/usr/share/hershey-fonts/rowmans.jhf";
const std::string kTriplexGreek = "/usr/share/hershey-fonts/greekc.jhf";
const std::string kSmallGreek = "/usr/share/hershey-fonts/greeks.jhf";
const std::string kSymbols = "/usr/share/hershey-fonts/mathlow.jhf";

// The generator's inputs in order, the two console fonts and the roman triplex and small fonts
// as given.
std::vector<std::string> Inputs(const std::string& vga8, const std::string& triplex, const std::string& small) {
  // The order is the generator's argument order, and Broken::input counts into it from 0: 0 is the
  // 8 x 8 console font, 3 the small roman font, 5 the small Greek one and 6 the symbols.
  // Reordering here would break the wrong file in each case.
  return {vga8, kVga16, triplex, small, kTriplexGreek, kSmallGreek, kSymbols};
}

// A file that cannot be opened gives an empty string, not an error, so callers notice a missing
// font only through what they check next.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the text is on disk before the
// generator is started. An existing file is replaced.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A final newline adds no empty last line, which lets Joined(Lines(text)) give back a text that
// ends in one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Handles code points up to U+FFFF in one to three bytes. U+263A takes the last branch: 0xE2 from
// the top four bits, then 0x98 and 0xBA from six bits each.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Lowest byte first, as PSF2 headers store their numbers: 256 becomes 00 01 00 00.
void AppendLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A PSF2 font of 256 glyphs, 8 pixels wide: glyph g has every row equal to g. `table` gives each
// glyph's Unicode entries (already encoded, 0xFE sequences included); empty: no table at all.
std::string Psf2(int height, const std::vector<std::string>& table, int glyphsPresent = 256) {
  // The four magic bytes and seven 32-bit words make the 32 bytes that the header gives as its own
  // size. The words are version, header size, flags (1: a Unicode table follows), glyph count,
  // bytes per glyph, height and width. Bytes per glyph equals the height because a row of 8 pixels
  // is one byte.
  std::string out = "\x72\xb5\x4a\x86";
  AppendLe32(out, 0);
  AppendLe32(out, 32);
  AppendLe32(out, table.empty() ? 0 : 1);
  AppendLe32(out, 256);
  AppendLe32(out, static_cast<std::uint32_t>(height));
  AppendLe32(out, static_cast<std::uint32_t>(height));
  AppendLe32(out, 8);
  // The header promises 256 glyphs whatever glyphsPresent says. With 100 glyphs of height 8 there
  // are 800 bytes where 2048 are due, and the Unicode table after them is too short to fill the
  // gap.
  for (int g = 0; g < glyphsPresent; ++g) out += std::string(static_cast<std::size_t>(height), static_cast<char>(g));
  for (const auto& entry : table) out += entry + "\xFF";
  return out;
}

// Glyph g shows the character of code page byte 255 - g, so that glyph order alone gives the
// wrong table. Glyph 5 also lists "A" as part of a combining sequence, which must not count.
std::vector<std::string> ReversedTable() {
  std::vector<std::string> table(256);
  for (int g = 0; g < 256; ++g) table[static_cast<std::size_t>(g)] = Utf8(platform::kCp437ToUnicode[static_cast<std::size_t>(255 - g)]);
  // The character "A" is byte 65 and so belongs to glyph 190. A reader that took the sequence
  // after 0xFE for plain entries would meet "A" at glyph 5 first.
  table[5] += "\xFE" + Utf8('A') + Utf8(0x0301);
  return table;
}

// An exit code of -1 means that the command did not exit normally, which no test accepts as either
// success or a reported fault.
struct Outcome {
  int exitCode = -1;
  std::string errors;
};

class Fontgen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kFontgen)) << kFontgen << " is built with the fonts; build the platform library first";
    // Process id and test name together keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("korvanel-fontgen-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }

  // Runs the generator through the shell and waits for it. Paths stand in single quotes, so they
  // may hold spaces but no single quote. The error file is overwritten by the next run, hence its
  // text is read into the Outcome at once.
  Outcome Generate(const fs::path& output, const std::vector<std::string>& inputs) const {
    std::string command = kFontgen.string() + " '" + output.string() + "'";
    for (const auto& input : inputs) command += " '" + input + "'";
    const fs::path errors = Path("stderr.txt");
    command += " 2> '" + errors.string() + "'";
    const int status = std::system(command.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(errors)};
  }

  fs::path dir_;
};

// The content is a function, not a string, so the installed fonts are read when the test runs and
// not while the program's globals are set up.
struct Broken {
  const char* what;
  int input;  // which of the seven inputs is replaced
  std::string (*content)();  // nullptr: the file does not exist
  const char* message;
};

// The index counts from 0 and records start at ASCII 32, so 33 is the letter A (32 + 33 = 65).
// This relies on one record per line, and the index must lie within the file.
std::string SmallWith(int line, const std::string& replacement) {
  auto lines = Lines(ReadText(kSmall));
  lines[static_cast<std::size_t>(line)] = replacement;
  return Joined(lines);
}

// Hershey records hold a 5-column number, a 3-column pair count and the pairs, the first being the
// left and right bounds. That is why a count of 1 means a glyph without strokes, and why "40"
// followed by three pairs runs past the end.
const Broken kBroken[] = {
    {"a missing font file", 0, nullptr, "cannot open the file"},
    {"not a font", 0, [] { return std::string("hello, world\n"); }, "bad magic number"},
    {"glyph data cut short", 0, [] { return Psf2(8, ReversedTable(), 100); }, "truncated"},
    {"no Unicode table", 0, [] { return Psf2(8, {}); }, "no Unicode table"},
    {"bad UTF-8 in the Unicode table", 0,
     [] {
       auto table = ReversedTable();
       // 0xC3 opens a two-byte character, but the byte that follows is the 0xFF ending the entry,
       // which cannot continue it.
       table[7] = "\xC3";
       return Psf2(8, table);
     },
     "bad UTF-8"},
    {"a code page character neither console font has", 0,
     [] {
       // The other entries stay empty, so those glyphs stand for no character. The expected
       // message names byte 1, which means byte 0 must not be reported as lacking a glyph.
       std::vector<std::string> asciiOnly(256);
       for (int c = 32; c < 127; ++c) asciiOnly[static_cast<std::size_t>(c)] = Utf8(static_cast<char32_t>(c));
       return Psf2(8, asciiOnly);
     },
     "no glyph for code page 437 byte 1 (U+263A)"},
    {"the 8 x 16 font where the 8 x 8 one belongs", 0, [] { return ReadText(kVga16); }, "expected glyphs 8 pixels high, found 16"},
    {"a Hershey record that runs past the end", 3,
     [] { return Joined({Lines(ReadText(kSmall))[0], "  501 40MWRFRT"}); }, "the file ends first"},
    {"a Hershey record longer than its count", 3, [] { return SmallWith(33, "  501  9I[RFJ[ RRFZ[ RMTWT RR"); },
     "has more than its 9 pairs"},
    {"a coordinate outside the printable characters", 3, [] { return SmallWith(33, "  501  9I[RFJ[ RRFZ[ RMTW\t"); },
     "bad coordinate pair"},
    {"a record without its number", 3, [] { return SmallWith(33, "hello, world"); },
     "expected a 5-column glyph number"},
    {"fewer glyphs than printable ASCII", 3,
     [] {
       auto lines = Lines(ReadText(kSmall));
       // Fifty records reach from ASCII 32 to 81, short of the 95 that printable ASCII needs.
       lines.resize(50);
       return Joined(lines);
     },
     "holds 50 glyphs"},
    {"a printable glyph without strokes", 3, [] { return SmallWith(33, "  501  1I["); }, "ASCII 65 is blank"},
    {"a Greek set without the letters the code page needs", 5,
     [] {
       auto lines = Lines(ReadText(kSmallGreek));
       // Sixty records end at ASCII 91, which keeps the capitals and drops the small letters from
       // 97 on.
       lines.resize(60);
       return Joined(lines);
     },
     "the Greek set has no glyph at ASCII 97"},
    {"a symbol set without the signs the code page needs", 6,
     [] {
       auto lines = Lines(ReadText(kSymbols));
       lines.resize(20);
       return Joined(lines);
     },
     "the symbol set has no glyph at ASCII"},
};

TEST_F(Fontgen, EveryBrokenInputStopsTheBuildWithItsReason) {
  for (const Broken& b : kBroken) {
    SCOPED_TRACE(b.what);
    std::vector<std::string> inputs = Inputs(kVga8, kTriplex, kSmall);
    const fs::path broken = Path("broken-input");
    // The cases share one path, so the file of the case before must go, or "a missing font file"
    // would find it.
    fs::remove(broken);
    if (b.content != nullptr) WriteText(broken, b.content());
    inputs[static_cast<std::size_t>(b.input)] = broken.string();
    const fs::path output = Path("tables.cpp");
    // With an older output in place, the last check proves that a failing run removes it, not just
    // that nothing was written.
    WriteText(output, "stale tables\n");
    const Outcome run = Generate(output, inputs);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(broken.string()), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(b.message), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(output)) << "a failed run must not leave tables that look up to date";
  }
}

TEST_F(Fontgen, WrappedHersheyRecordsGiveTheSameTables) {
  // The same glyphs, each record folded at 72 columns as the distributed files may be.
  std::string wrapped;
  for (const auto& line : Lines(ReadText(kSmall))) {
    // A line of 150 characters becomes pieces of 72, 72 and 6. The cut may fall anywhere in the
    // pairs, so the reader has to go by the pair count.
    for (std::size_t at = 0; at < line.size(); at += 72) wrapped += line.substr(at, 72) + "\n";
  }
  ASSERT_GT(Lines(wrapped).size(), Lines(ReadText(kSmall)).size()) << "no record was long enough to fold";
  WriteText(Path("wrapped.jhf"), wrapped);
  ASSERT_EQ(Generate(Path("plain.cpp"), Inputs(kVga8, kTriplex, kSmall)).exitCode, 0);
  ASSERT_EQ(Generate(Path("wrapped.cpp"), Inputs(kVga8, kTriplex, Path("wrapped.jhf").string())).exitCode, 0);
  auto plain = Lines(ReadText(Path("plain.cpp")));
  auto folded = Lines(ReadText(Path("wrapped.cpp")));
  ASSERT_FALSE(plain.empty());
  plain.erase(plain.begin());  // the first line names the input files
  folded.erase(folded.begin());
  EXPECT_TRUE(plain == folded);
}

TEST_F(Fontgen, Psf2GlyphsArePickedThroughTheUnicodeTable) {
  WriteText(Path("reversed.psf"), Psf2(8, ReversedTable()));
  ASSERT_EQ(Generate(Path("tables.cpp"), Inputs(Path("reversed.psf").string(), kTriplex, kSmall)).exitCode, 0);
  const std::string tables = ReadText(Path("tables.cpp"));
  // The search text must match the generator's declaration exactly, with one glyph per line below
  // it in byte order.
  const std::size_t start = tables.find("kGlyphs8x8[256][8] = {");
  ASSERT_NE(start, std::string::npos);
  std::istringstream in(tables.substr(tables.find('\n', start) + 1));
  int wrong = 0;
  for (int byte = 0; byte < 256; ++byte) {
    std::string line;
    std::getline(in, line);
    unsigned rows[8] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), " {%x, %x, %x, %x, %x, %x, %x, %x}", &rows[0], &rows[1], &rows[2], &rows[3],
                          &rows[4], &rows[5], &rows[6], &rows[7]),
              8)
        << line;
    // Glyph 255 - byte has all rows equal to its own number, so byte 65 must read 190 in all eight
    // rows. Picking by glyph order would give 65, and counting the combining sequence would give
    // 5.
    for (const unsigned row : rows) wrong += row != static_cast<unsigned>(255 - byte);
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
