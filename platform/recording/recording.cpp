// Reading and writing the recording's lines. Every line is one entry: a word and its numbers.
// Reading is strict (a person may trim a recording by hand, and a slip must not pass for a game):
// any line that is not exactly right is named, with what it should be.
#include "platform/recording/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <bit>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/recording/file_flags.h"
#include "platform/time_text.h"

namespace platform::recording {

namespace {

class LineReader {
 public:
  LineReader(std::size_t number, const std::string& line) : number_(number) {
    std::istringstream words(line);
    for (std::string word; words >> word;) words_.push_back(word);
  }

  const std::string& Word() const { return words_[0]; }
  std::size_t Count() const { return words_.size(); }
  [[noreturn]] void Fail(const std::string& what) const { throw BadRecording(number_, what); }

  void WantFields(std::size_t n, const char* form) const {
    if (words_.size() != n + 1) Fail("`" + Word() + "` wants " + form);
  }

  std::uint64_t Unsigned(std::size_t i, std::uint64_t highest, const char* what) const {
    const std::string& w = words_[i];
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (w.empty() || error != std::errc{} || end != w.data() + w.size() || value > highest) {
      Fail(std::string(what) + " wants a whole number up to " + std::to_string(highest) + ", not " + w);
    }
    return value;
  }

  std::uint64_t Step(std::size_t i) const { return Unsigned(i, 1'000'000'000'000ULL, "the step"); }

  // "1523.412": milliseconds with exactly three decimals.
  std::uint64_t Micros(std::size_t i) const {
    const std::string& w = words_[i];
    const std::size_t dot = w.find('.');
    if (dot == std::string::npos || dot == 0 || w.size() - dot != 4) {
      Fail("the time wants milliseconds with three decimals (1523.412), not " + w);
    }
    const auto part = [&](std::size_t from, std::size_t length) {
      std::uint64_t value = 0;
      const char* first = w.data() + from;
      const auto [end, error] = std::from_chars(first, first + length, value);
      if (error != std::errc{} || end != first + length || length > 12) {
        Fail("the time wants milliseconds with three decimals (1523.412), not " + w);
      }
      return value;
    };
    return part(0, dot) * 1000 + part(dot + 1, 3);
  }

  TimeOfDay Time(std::size_t i) const {
    const std::string& w = words_[i];
    const auto bad = [&] { Fail("the time of day wants HH:MM:SS.CC, not " + w); };
    if (w.size() != 11 || w[2] != ':' || w[5] != ':' || w[8] != '.') bad();
    const auto field = [&](std::size_t at, int highest) {
      int value = 0;
      const auto [end, error] = std::from_chars(w.data() + at, w.data() + at + 2, value);
      if (error != std::errc{} || end != w.data() + at + 2 || value > highest) bad();
      return value;
    };
    return TimeOfDay{field(0, 23), field(3, 59), field(6, 59), field(9, 99)};
  }

  std::uint64_t Hash(std::size_t i) const {
    const std::string& w = words_[i];
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value, 16);
    if (w.size() != 16 || error != std::errc{} || end != w.data() + w.size()) {
      Fail("the frame hash wants 16 hexadecimal digits, not " + w);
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
    in.Fail("unknown entry `" + word + "`");
  }
  e.step = in.Step(1);
  return e;
}

}  // namespace

Recording Parse(const std::string& text) {
  Recording recording;
  std::size_t number = 0;
  std::size_t at = 0;
  bool started = false;
  while (at < text.size()) {
    ++number;
    const std::size_t newline = text.find('\n', at);
    if ((newline == std::string::npos ? text.size() : newline) >= kMaxBytes) {
      throw BadRecording(number, "the recording goes on past " + std::to_string(kMaxBytes >> 20) +
                                     " MB, far beyond any game");
    }
    if (newline == std::string::npos) throw BadRecording(number, "the line is cut off (the recording is truncated)");
    const std::string line = text.substr(at, newline - at);
    at = newline + 1;
    if (line.size() > kMaxLineLength) throw BadRecording(number, "the line is too long to be an entry");
    if (number == 1) {
      const std::string magic = std::string(kMagic) + " ";
      if (!line.starts_with(magic)) throw BadRecording(1, "not a KORVANEL recording");
      if (line != magic + std::to_string(kVersion)) {
        throw BadRecording(1, "version " + line.substr(magic.size()) + " is not one this program reads (it reads " +
                                  std::to_string(kVersion) + ")");
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const LineReader in(number, line);
    if (in.Count() == 0) continue;
    if (recording.ended) in.Fail("`" + in.Word() + "` after the end of the game");
    if (in.Word() == "start") {
      if (started) in.Fail("a second `start`");
      recording.start = line.substr(line.find("start") + 6);
      started = true;
      continue;
    }
    if (!started) in.Fail("`" + in.Word() + "` before the `start` line");
    Event e = ParseEvent(in);
    e.line = number;
    if (e.step == 0) in.Fail("steps are counted from 1");
    if (!recording.events.empty() && e.step < recording.events.back().step) {
      in.Fail("step " + std::to_string(e.step) + " comes before step " +
              std::to_string(recording.events.back().step) + " of the line above");
    }
    recording.ended = e.kind == Event::Kind::End;
    // A run of equal readings is one line in the file, one entry per step here.
    const std::uint64_t repeats = e.repeats;
    e.repeats = 1;
    for (std::uint64_t i = 0; i < repeats; ++i, ++e.step) recording.events.push_back(e);
  }
  if (number == 0) throw BadRecording(1, "the recording is empty");
  if (!started) throw BadRecording(number, "the recording has no `start` line");
  return recording;
}

bool ReadLimited(const std::string& path, std::string& text) {
  // POSIX calls rather than a stream: the window game links no file stream at all (the run-time
  // resources test), and this read is one it makes only when asked to on its command line.
  const int fd = OpenPath(path, O_RDONLY);
  if (fd < 0) return false;
  text.assign(kMaxBytes + kMaxLineLength + 2, '\0');
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(done);
  return ok;
}

std::string HeaderText(const std::string& program, const std::string& start) {
  return std::string(kMagic) + " " + std::to_string(kVersion) + "\n# made by " + program +
         "; steps count the program's calls to its backend, times are ms since start\nstart " + start + "\n";
}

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
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(e.hash));
      return "frame " + step + " " + MillisText(e.micros) + " " + hash + "\n";
    }
    case Event::Kind::End:
      return "end " + step + " " + std::to_string(e.exitCode) + "\n";
  }
  return {};
}

std::uint64_t FrameHash(const Framebuffer& frame) {
  // FNV-1a over 64-bit words rather than bytes: eight times fewer multiplications, so the hash
  // taken before the program blocks for a key adds some 0.05 ms (bench-recording_bench), not 0.5 ms, to the frame's showing.
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t hash = 14695981039346656037ULL;
  hash = (hash ^ static_cast<std::uint64_t>(frame.backgroundColor & 15)) * kPrime;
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
  if (key.character > 32 && key.character < 127) return std::string("'") + static_cast<char>(key.character) + "'";
  return "character " + std::to_string(key.character);
}

}  // namespace platform::recording
