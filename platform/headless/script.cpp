// Parsing of the key script: one command per line, '#' to the end of the line a comment. Plain
// characters are UTF-8 and reach the program as their code page 437 bytes.
#include "platform/headless/script.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/quote.h"
#include "platform/utf8.h"
#include "platform/pc_keys.h"

namespace platform::headless {

namespace {

// Longer than any run could last; keeps the sums of waits far from overflowing.
constexpr std::uint64_t kMaxMs = 1'000'000'000'000ULL;

// The runner catches this exception type to report a script error, so a fault in the script should
// leave the parser through here. Being noreturn, it lets callers end on a call to it without
// returning a value.
[[noreturn]] void Fail(int line, const std::string& message) {
  throw std::invalid_argument("line " + std::to_string(line) + ": " + message);
}

// The cast through unsigned char matters: std::tolower is undefined for negative values, which
// UTF-8 bytes can be where char is signed.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// '\r' counts as blank, so a script with CRLF line ends parses the same as one with LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Four digits, highest first: 0x2F gives "002F". That is enough for the overlong forms it reports,
// since even a four-byte overlong form stands for a code below 0x10000.
std::string Hex(char32_t code) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(code >> shift) & 0xF];
  return out;
}

// <Shift+F1>, <Ctrl+Left>, <Alt+X>, <Ctrl+Shift+Tab>: modifiers before a PC key's name, or Ctrl or
// Alt before a letter (Alt also before a digit). Nothing for a name without a '+'.
std::optional<Key> ParseChord(int line, std::string_view name) {
  unsigned modifiers = kNoModifier;
  std::size_t plus = 0;
  // A '+' at the very end is not a separator but the key itself: "Ctrl++" takes off "Ctrl+" and
  // leaves "+".
  while ((plus = name.find('+')) != std::string_view::npos && plus + 1 < name.size()) {
    const std::string modifier = Lower(name.substr(0, plus));
    if (modifier == "shift") {
      modifiers |= kShiftHeld;
    } else if (modifier == "ctrl") {
      modifiers |= kCtrlHeld;
    } else if (modifier == "alt") {
      modifiers |= kAltHeld;
    } else {
      Fail(line, "unknown modifier " + Excerpt(modifier) + " (Shift, Ctrl, Alt)");
    }
    name.remove_prefix(plus + 1);
  }
  // Covers names without a '+' and a bare "+", and lets ParseNamedKey go on to its other forms.
  if (modifiers == kNoModifier) return std::nullopt;
  if (const std::optional<PcKey> key = PcKeyByName(name)) return PcKeyBytes(*key, modifiers);
  if (name.size() == 1) {
    // Alt is tried before Ctrl, so <Ctrl+Alt+X> gives Alt's bytes, the same choice the key policy
    // makes for a real key press. Shift alone before a letter matches neither branch and is
    // refused.
    if ((modifiers & kAltHeld) != 0) {
      if (const std::optional<Key> chord = AltChordBytes(name[0])) return chord;
    } else if ((modifiers & kCtrlHeld) != 0) {
      if (const std::optional<Key> chord = CtrlChordBytes(name[0])) return chord;
    }
  }
  Fail(line, "no PC key is <" + Excerpt(name) + "> with these modifiers");
}

// Matches from the particular to the general: the two names handled here, then plain PC keys, then
// chords, then <#N>. ParseChord returns nothing only when no modifier was found; a bad chord
// throws there, so it does not reach the messages below.
ScriptKey ParseNamedKey(int line, std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "break") return ScriptKey{{}, true};
  if (lower == "space") return ScriptKey{{32, 0}, false};
  if (const std::optional<PcKey> key = PcKeyByName(name)) return ScriptKey{PcKeyBytes(*key, kNoModifier), false};
  if (const std::optional<Key> chord = ParseChord(line, name)) return ScriptKey{*chord, false};
  if (lower.size() >= 2 && lower[0] == '#') {
    const std::string_view digits = std::string_view(lower).substr(1);
    // At most three digits, which keeps std::stoi in range. <#255> passes and <#256> fails; <#0>
    // is refused too, as character 0 marks a key known by its scan code.
    if (digits.size() <= 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const int code = std::stoi(std::string(digits));
      if (code >= 1 && code <= 255) return ScriptKey{{static_cast<std::uint8_t>(code), 0}, false};
    }
    Fail(line, "character code out of 1-255: <" + Excerpt(name) + ">");
  }
  Fail(line, "unknown key <" + Excerpt(name) + ">");
}

// Decodes the UTF-8 character at text[pos] and moves pos past it; a script that is not UTF-8 is
// refused, saying how.
char32_t DecodeUtf8(int line, std::string_view text, std::size_t& pos) {
  const Utf8Char c = ReadUtf8(text, pos);
  // Each fault ends in Fail, which does not return, so no case runs on into the next.
  switch (c.fault) {
    case Utf8Char::Fault::kNone:
      break;
    case Utf8Char::Fault::kMalformed:
      Fail(line, "text is not UTF-8");
    case Utf8Char::Fault::kOverlong:
      Fail(line, "text is not UTF-8 (an overlong form of U+" + Hex(c.code) + ")");
    case Utf8Char::Fault::kSurrogate:
      Fail(line, "text is not UTF-8 (a surrogate)");
    case Utf8Char::Fault::kBeyond:
      Fail(line, "text is not UTF-8 (beyond U+10FFFF)");
  }
  pos += c.length;
  return c.code;
}

// Takes one character at pos and moves pos past it, which is how both loops in ParseKeys advance.
ScriptKey PlainKey(int line, std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  const char32_t code = DecodeUtf8(line, text, pos);
  // Zero is refused along with "no such character", because a key whose character is 0 would be
  // read by its scan code.
  const int byte = UnicodeToCp437(code);
  if (byte <= 0) Fail(line, "character not in code page 437: " + Excerpt(text.substr(start, pos - start)));
  return ScriptKey{{static_cast<std::uint8_t>(byte), 0}, false};
}

// The tokens of a key command: runs of plain characters, "quoted strings", <named keys>.
std::vector<ScriptKey> ParseKeys(int line, std::string_view text) {
  // As an example, ab "c d" <Break> gives six entries: a, b, c, a space, d and the break. Blanks
  // outside quotes only separate tokens and type nothing.
  std::vector<ScriptKey> keys;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (IsBlank(c)) {
      ++pos;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // Up to the closing quote everything is literal, including '#', '<' and blanks. There is no
      // escape, so a quote character itself has to be typed as <#34>.
      const std::size_t close = text.find('"', pos + 1);
      if (close == std::string_view::npos) Fail(line, "unclosed quoted string");
      const std::string_view quoted = text.substr(pos + 1, close - pos - 1);
      if (quoted.empty()) Fail(line, "empty quoted string");
      for (std::size_t q = 0; q < quoted.size();) keys.push_back(PlainKey(line, quoted, q));
      pos = close + 1;
    } else if (c == '<') {
      const std::size_t close = text.find('>', pos + 1);
      if (close == std::string_view::npos) Fail(line, "unclosed <key name>");
      keys.push_back(ParseNamedKey(line, text.substr(pos + 1, close - pos - 1)));
      pos = close + 1;
    } else if (c == '>') {
      Fail(line, "'>' without '<' (type it as <#62>)");
    } else {
      keys.push_back(PlainKey(line, text, pos));
    }
  }
  // Also reached when only a comment follows the command, as in "key # later".
  if (keys.empty()) Fail(line, "key with no keys");
  return keys;
}

// The words are views into the caller's text and are valid only as long as it is. "500 # half a
// second" gives the single word "500".
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos == text.size() || text[pos] == '#') break;
    const std::size_t start = pos;
    while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != '#') ++pos;
    words.push_back(text.substr(start, pos - start));
  }
  return words;
}

std::uint64_t ParseMs(int line, const std::vector<std::string_view>& args, std::string_view command) {
  if (args.size() != 1) Fail(line, std::string(command) + " takes one number of milliseconds");
  const std::string_view digits = args[0];
  // Thirteen digits are enough for kMaxMs and cannot overflow std::stoull; larger values that
  // still fit the length are refused below.
  if (digits.empty() || digits.size() > 13 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    Fail(line, "not a number of milliseconds: " + Excerpt(digits));
  }
  const std::uint64_t ms = std::stoull(std::string(digits));
  if (ms > kMaxMs) Fail(line, "too many milliseconds: " + Excerpt(digits));
  return ms;
}

// Shot names become file names: one plain word.
bool IsShotName(std::string_view name) {
  // The first character must be a letter or digit, which rules out "." and ".."; no slash is
  // allowed anywhere, so the runner's file stays directly inside the shots' folder.
  if (name.empty() || !std::isalnum(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
}

}  // namespace

// Goes row by row. A wait or at yields no command but gathers in pending, which the next key or
// shot takes over. The first error throws, so a caller gets either the whole script or nothing.
std::vector<ScriptCommand> ParseScript(const std::string& text) {
  std::vector<ScriptCommand> commands;
  std::unordered_map<std::string, int> shotLines;  // each shot's name and its line
  std::uint64_t earliestMs = 0;                     // of the latest command
  int earliestLine = 0;
  Timing pending;
  int pendingLine = 0;
  int line = 0;
  std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark some editors write
  // Allowing start to equal the size reads one last empty row after a final newline, which is
  // skipped as blank. With no newline left, end is the size and start becomes size + 1, which ends
  // the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view row = std::string_view(text).substr(start, end - start);
    start = end + 1;
    ++line;

    std::size_t pos = 0;
    while (pos < row.size() && IsBlank(row[pos])) ++pos;
    std::size_t wordEnd = pos;
    while (wordEnd < row.size() && !IsBlank(row[wordEnd]) && row[wordEnd] != '#') ++wordEnd;
    const std::string_view word = row.substr(pos, wordEnd - pos);
    const std::string_view rest = row.substr(wordEnd);
    if (word.empty()) continue;  // blank or comment

    if (word == "wait" || word == "at") {
      const std::uint64_t ms = ParseMs(line, Words(rest), word);
      if (word == "at") {
        // An at replaces whatever was pending, earlier waits included, while later waits add to
        // it. So wait 100, at 5000, wait 50, wait 25 makes the next command due at 5000 + 75 =
        // 5075 ms.
        pending = Timing{true, true, ms, 0};
      } else {
        pending.timed = true;
        pending.afterMs += ms;
        // Checked after every addition, so the sum is at most twice kMaxMs before it is refused
        // and cannot wrap.
        if (pending.afterMs > kMaxMs) Fail(line, "too many milliseconds in a row of waits");
      }
      pendingLine = line;
      continue;
    }

    ScriptCommand command;
    command.line = line;
    if (word == "key") {
      command.kind = ScriptCommand::Kind::Keys;
      command.keys = ParseKeys(line, rest);
    } else if (word == "shot") {
      const auto args = Words(rest);
      if (args.size() != 1 || !IsShotName(args[0])) {
        Fail(line, "shot takes one name of letters, digits, '-', '_' and '.'");
      }
      command.kind = ScriptCommand::Kind::Shot;
      command.shotName = std::string(args[0]);
      // try_emplace leaves an existing entry alone, so the message names the line where the shot
      // was first taken.
      const auto [earlier, isNew] = shotLines.try_emplace(command.shotName, line);
      if (!isNew) {
        Fail(line, "shot " + Excerpt(command.shotName) + " already taken on line " + std::to_string(earlier->second));
      }
    } else {
      Fail(line, "unknown command " + Excerpt(word));
    }
    // A command happens no earlier than the one before it; an `at` that names a time before that
    // could never be kept.
    if (pending.absolute && pending.atMs < earliestMs) {
      // After a command whose earliest time is 5075, "at 5000" is refused and "at 5075" is
      // accepted. The error names the line of the latest at or wait, not that of the command.
      Fail(pendingLine, "at " + std::to_string(pending.atMs) + " is before " + std::to_string(earliestMs) +
                            " ms, the earliest time of line " + std::to_string(earliestLine));
    }
    // A lower bound only: an untimed command adds nothing and inherits the previous time, though
    // it may really happen later, when the program next waits for a key.
    earliestMs = (pending.absolute ? pending.atMs : earliestMs) + pending.afterMs;
    earliestLine = line;
    command.earliestMs = earliestMs;
    command.timing = pending;
    // Reset so that a timing applies to one command; otherwise the next command would inherit the
    // same at or wait.
    pending = Timing{};
    commands.push_back(std::move(command));
  }
  if (pending.timed) Fail(pendingLine, "wait or at with no command after it");
  return commands;
}

}  // namespace platform::headless
