// Reading and writing the recording's lines. Every line is one entry: a word and its numbers.
// Reading is strict (a person may trim a recording by hand, and a slip must not pass for a game):
// any line that is not exactly right is named, with what it should be. Only a last line cut off
// in the middle (a full disk, a kill while it was written) is let go, the rest kept. Whatever the
// file holds, its words reach a message quoted, and its numbers never size anything.
#include "platform/recording/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/quote.h"
#include "platform/recording/file_flags.h"
#include "platform/time_text.h"

#ifndef O_NONBLOCK
#define O_NONBLOCK 0  // a system without it has no FIFOs to open without waiting
#endif

namespace platform::recording {

namespace {

// A word of the file in a message: a short excerpt, every byte a terminal would act on escaped.
constexpr std::size_t kWordBytes = 40;  // printed: a byte escaped takes four
std::string Quoted(std::string_view word) { return Excerpt(word, kWordBytes); }

// from_chars takes a sign where the file wants digits alone.
bool AllDigits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class LineReader {
 public:
  LineReader(std::size_t number, const std::string& line) : number_(number) {
    std::istringstream words(line);
    for (std::string word; words >> word;) words_.push_back(word);
  }

  const std::string& Word() const { return words_[0]; }
  std::string QuotedWord() const { return Excerpt(words_[0], kWordBytes); }
  std::size_t Count() const { return words_.size(); }
  [[noreturn]] void Fail(const std::string& what) const { throw BadRecording(number_, what); }

  void WantFields(std::size_t n, const char* form) const {
    if (words_.size() != n + 1) Fail("`" + QuotedWord() + "` wants " + form);
  }

  std::uint64_t Unsigned(std::size_t i, std::uint64_t highest, const char* what) const {
    const std::string& w = words_[i];
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (!AllDigits(w) || error != std::errc{} || end != w.data() + w.size() || value > highest) {
      Fail(std::string(what) + " wants a whole number up to " + std::to_string(highest) + ", not " + Quoted(w));
    }
    return value;
  }

  // The cap leaves room below 2^64 for Parse to count a step up by as many as 1,000,000 repeats.
  std::uint64_t Step(std::size_t i) const { return Unsigned(i, 1'000'000'000'000ULL, "the step"); }

  // "1523.412": milliseconds with exactly three decimals.
  std::uint64_t Micros(std::size_t i) const {
    const std::string& w = words_[i];
    const std::size_t dot = w.find('.');
    if (dot == std::string::npos || dot == 0 || w.size() - dot != 4) {
      Fail("the time wants milliseconds with three decimals (1523.412), not " + Quoted(w));
    }
    const auto part = [&](std::size_t from, std::size_t length) {
      std::uint64_t value = 0;
      const char* first = w.data() + from;
      const auto [end, error] = std::from_chars(first, first + length, value);
      if (!AllDigits(std::string_view(first, length)) || error != std::errc{} || end != first + length || length > 12) {
        Fail("the time wants milliseconds with three decimals (1523.412), not " + Quoted(w));
      }
      return value;
    };
    return part(0, dot) * 1000 + part(dot + 1, 3);
  }

  TimeOfDay Time(std::size_t i) const {
    const std::string& w = words_[i];
    const auto bad = [&] { Fail("the time of day wants HH:MM:SS.CC, not " + Quoted(w)); };
    if (w.size() != 11 || w[2] != ':' || w[5] != ':' || w[8] != '.') bad();
    const auto field = [&](std::size_t at, int highest) {
      int value = 0;
      const auto [end, error] = std::from_chars(w.data() + at, w.data() + at + 2, value);
      if (!AllDigits(std::string_view(w).substr(at, 2)) || error != std::errc{} || end != w.data() + at + 2 || value > highest) bad();
      return value;
    };
    // Seconds up to 60: the clock gives a leap second, and the game records what it was given.
    return TimeOfDay{field(0, 23), field(3, 59), field(6, 60), field(9, 99)};
  }

  std::uint64_t Hash(std::size_t i) const {
    const std::string& w = words_[i];
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value, 16);
    if (w.size() != 16 || !std::all_of(w.begin(), w.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }) ||
        error != std::errc{} || end != w.data() + w.size()) {
      Fail("the frame hash wants 16 hexadecimal digits, not " + Quoted(w));
    }
    return value;
  }

 private:
  std::size_t number_;
  std::vector<std::string> words_;
};

Event ParseEvent(const LineReader& in) {
  Event e;
  const std::string& word = in.Word();
  if (word == "display") {
    in.WantFields(2, "STEP 0|1");
    e.kind = Event::Kind::Display;
    e.opened = in.Unsigned(2, 1, "whether it opened") == 1;
  } else if (word == "time") {
    if (in.Count() != 4) in.WantFields(2, "STEP HH:MM:SS.CC [REPEATS]");
    e.kind = Event::Kind::Time;
    e.time = in.Time(2);
    if (in.Count() == 4) e.repeats = in.Unsigned(3, 1'000'000, "the repeats");
    if (e.repeats == 0) in.Fail("the repeats are counted from 1");
  } else if (word == "clock") {
    in.WantFields(2, "STEP MICROSECONDS");
    e.kind = Event::Kind::Clock;
    e.clock = in.Unsigned(2, UINT64_MAX, "the clock");
  } else if (word == "key") {
    in.WantFields(4, "STEP MS CHARACTER SCAN");
    e.kind = Event::Kind::Key;
    e.micros = in.Micros(2);
    e.key.character = static_cast<std::uint8_t>(in.Unsigned(3, 255, "the character"));
    e.key.scanCode = static_cast<std::uint8_t>(in.Unsigned(4, 255, "the scan code"));
  } else if (word == "break") {
    in.WantFields(2, "STEP MS");
    e.kind = Event::Kind::Break;
    e.micros = in.Micros(2);
  } else if (word == "frame") {
    in.WantFields(3, "STEP MS HASH");
    e.kind = Event::Kind::Frame;
    e.micros = in.Micros(2);
    e.hash = in.Hash(3);
  } else if (word == "end") {
    in.WantFields(2, "STEP EXIT-CODE");
    e.kind = Event::Kind::End;
    e.exitCode = static_cast<int>(in.Unsigned(2, 255, "the exit code"));
  } else {
    in.Fail("unknown entry `" + in.QuotedWord() + "`");
  }
  e.step = in.Step(1);
  return e;
}

}  // namespace

Recording Parse(const std::string& text) {
  if (text.size() > kMaxBytes) {
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.begin() + kMaxBytes, '\n'));
    throw BadRecording(lines + 1, "the recording goes on past " + std::to_string(kMaxBytes >> 20) +
                                      " MB, far beyond any game");
  }
  Recording recording;
  std::size_t number = 0;
  std::size_t at = 0;
  bool started = false;
  std::uint64_t lastStep = 0;  // the last step the entries above cover (a `time` with repeats covers several)
  while (at < text.size()) {
    ++number;
    const std::size_t newline = text.find('\n', at);
    if (newline == std::string::npos) {
      // A last line without its newline is half of one: the disk filled or the game was killed
      // while it was written. The recording holds the game up to the line before.
      if (!started) throw BadRecording(number, "the line is cut off before the `start` line (the recording is truncated)");
      recording.cutOffLine = number;
      break;
    }
    std::size_t length = newline - at;
    if (length > 0 && text[at + length - 1] == '\r') --length;  // a recording that went through Windows
    if (length > kMaxLineLength) throw BadRecording(number, "the line is too long to be an entry");
    const std::string line = text.substr(at, length);
    at = newline + 1;
    if (number == 1) {
      const std::string magic = std::string(kMagic) + " ";
      if (!line.starts_with(magic)) throw BadRecording(1, "not a KORVANEL recording");
      if (line != magic + std::to_string(kVersion)) {
        throw BadRecording(1, "version " + Excerpt(line.substr(magic.size()), kWordBytes) +
                                  " is not one this program reads (it reads " + std::to_string(kVersion) + ")");
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const LineReader in(number, line);
    if (in.Count() == 0) continue;
    if (recording.ended) in.Fail("`" + in.QuotedWord() + "` after the end of the game");
    if (in.Word() == "start") {
      if (started) in.Fail("a second `start`");
      if (in.Count() < 2) in.Fail("`start` wants the date and time the recording was made");
      const std::size_t date = line.find_first_not_of(" \t\v\f\r", line.find("start") + 5);
      recording.start = line.substr(date);
      started = true;
      continue;
    }
    if (!started) in.Fail("`" + in.QuotedWord() + "` before the `start` line");
    Event e = ParseEvent(in);
    e.line = number;
    if (e.step == 0) in.Fail("steps are counted from 1");
    if (e.step < lastStep) {
      in.Fail("step " + std::to_string(e.step) + " comes before step " + std::to_string(lastStep) +
              " of the line above");
    }
    recording.ended = e.kind == Event::Kind::End;
    // A run of equal readings stays one entry, however long: the replay hands it out a step at a
    // time, so memory follows the file's size and not the numbers in it.
    lastStep = e.step + e.repeats - 1;
    recording.events.push_back(e);
  }
  if (number == 0) throw BadRecording(1, "the recording is empty");
  if (!started) throw BadRecording(number, "the recording has no `start` line");
  recording.events.shrink_to_fit();
  return recording;
}

std::string ReadLimited(const std::string& path, std::string& text) {
  text.clear();
  // POSIX calls rather than a stream: the window game links no file stream at all (the run-time
  // resources test), and this read is one it makes only when asked to on its command line.
  // Without blocking, so that a FIFO with no writer is refused at once instead of waiting here.
  const int fd = OpenPath(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  const auto fail = [&](const std::string& why) {
    ::close(fd);
    text.clear();
    return why;
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return fail("a folder, not a recording");
  if (!S_ISREG(info.st_mode)) return fail("not a regular file (a pipe or a device), so not a recording");
#if defined(F_GETFL) && defined(F_SETFL)
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(std::strerror(errno));
#endif
  // Growing as it is read, so that a small recording takes little memory; past the cap, Parse
  // needs only to see that it is too large.
  const std::size_t cap = kMaxBytes + kMaxLineLength + 2;
  std::size_t done = 0;
  text.resize(std::min<std::size_t>(cap, 64 << 10));
  while (true) {
    if (done == text.size()) {
      if (text.size() == cap) break;
      text.resize(std::min(cap, text.size() * 2));
    }
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(done);
  text.shrink_to_fit();
  return "";
}

// `program` and `start` must hold no newline and keep their lines within kMaxLineLength, which
// Parse applies to comments too.
std::string HeaderText(const std::string& program, const std::string& start) {
  return std::string(kMagic) + " " + std::to_string(kVersion) + "\n# made by " + program +
         "; steps count the program's calls to its backend, times are ms since start\nstart " + start + "\n";
}

// The field order must match ParseEvent's. Repeats are written only above 1, because the reader
// takes a missing count for 1.
std::string LineText(const Event& e) {
  const std::string step = std::to_string(e.step);
  switch (e.kind) {
    case Event::Kind::Display:
      return "display " + step + (e.opened ? " 1\n" : " 0\n");
    case Event::Kind::Time:
      return "time " + step + " " + TimeText(e.time) + (e.repeats > 1 ? " " + std::to_string(e.repeats) : "") + "\n";
    case Event::Kind::Clock:
      return "clock " + step + " " + std::to_string(e.clock) + "\n";
    case Event::Kind::Key:
      return "key " + step + " " + MillisText(e.micros) + " " + std::to_string(e.key.character) + " " +
             std::to_string(e.key.scanCode) + "\n";
    case Event::Kind::Break:
      return "break " + step + " " + MillisText(e.micros) + "\n";
    case Event::Kind::Frame: {
      char hash[17];
      // Zero padding matters: LineReader::Hash refuses fewer than 16 digits. With the terminator
      // they fill the 17 bytes.
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(e.hash));
      return "frame " + step + " " + MillisText(e.micros) + " " + hash + "\n";
    }
    case Event::Kind::End:
      return "end " + step + " " + std::to_string(e.exitCode) + "\n";
  }
  return {};
}

// The result is stored in recordings, so a change to the constants, the word size or the order of
// mixing makes existing ones differ on replay.
std::uint64_t FrameHash(const Framebuffer& frame) {
  // FNV-1a over 64-bit words rather than bytes: eight times fewer multiplications, so the hash
  // taken before the program blocks for a key adds some 0.05 ms (bench-recording_bench), not 0.5 ms, to the frame's showing.
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t hash = 14695981039346656037ULL;
  hash = (hash ^ static_cast<std::uint64_t>(frame.backgroundColor & 15)) * kPrime;
  // The loop copies eight bytes at a time; with any other size the last copy would read past the
  // pixels.
  static_assert(sizeof(frame.pixels) % 8 == 0);
  const std::uint8_t* bytes = frame.pixels.data();
  for (std::size_t i = 0; i < frame.pixels.size(); i += 8) {
    // Little-endian whatever the machine, so a recording's hashes hold everywhere.
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    hash = (hash ^ word) * kPrime;
  }
  return hash;
}

// Padding gives the eleven characters LineReader::Time insists on: hundredths of 3 become "03".
std::string TimeText(const TimeOfDay& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds, t.hundredths);
  return text;
}

std::string KeyText(const Key& key) {
  switch (key.character) {
    case 0:
      return "the extended key with scan code " + std::to_string(key.scanCode);
    case 8:
      return "Backspace";
    case 9:
      return "Tab";
    case 13:
      return "Enter";
    case 27:
      return "Esc";
    case 32:
      return "Space";
    default:
      break;
  }
  // Printable ASCII is shown as itself, 65 as "'A'"; others, such as 3 or 200, by number.
  if (key.character > 32 && key.character < 127) return std::string("'") + static_cast<char>(key.character) + "'";
  return "character " + std::to_string(key.character);
}

}  // namespace platform::recording
