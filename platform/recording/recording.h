// A recording of one run of the program: every value that came into it from outside (whether the
// display opened, the readings of the time of day and of the clock, the keys and Ctrl+Break) at the
// backend call that brought it, and the hash of the frame shown at each wait for a key. Written by
// RecordingBackend, played back by the replayers; the text format is described in docs/design.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/key.h"
#include "platform/quote.h"

namespace platform::recording {

constexpr int kVersion = 1;
constexpr const char* kMagic = "korvanel-recording";
// A 9 × 9 game takes some 10 KB; a file a thousand times larger is no game of ours.
constexpr std::size_t kMaxBytes = 16u << 20;
constexpr std::size_t kMaxLineLength = 200;

struct Event {
  enum class Kind { Display, Time, Clock, Key, Break, Frame, End };
  Kind kind = Kind::Key;
  std::uint64_t step = 0;    // the backend call that brought it, counted from 1
  std::uint64_t micros = 0;  // the backend's clock then (Key, Break, Frame): when it happened
  bool opened = false;       // Display
  TimeOfDay time{};          // Time
  std::uint64_t repeats = 1; // Time, as written: the same reading at this many steps in a row
  std::uint64_t clock = 0;   // Clock: the reading given to the program
  Key key{};                 // Key
  std::uint64_t hash = 0;    // Frame
  int exitCode = 0;          // End
  std::size_t line = 0;      // where it was read (0 for one not read from a file)
};

struct Recording {
  std::string start;  // the date and time it was made, as written (quote it to show it)
  // One entry per line; a `time` line with repeats stays one entry, its steps handed out by the replay.
  std::vector<Event> events;
  bool ended = false;  // it closes with an `end` line
  std::size_t cutOffLine = 0;  // a last line without its newline, dropped (0: none)
};

// A message about a recording is bounded whatever the file holds.
constexpr std::size_t kMessageBytes = 300;

// A recording that cannot be read: `line` is the line at fault (counted from 1). Every word of the
// file in `what` is quoted already (platform::Excerpt); the whole message is bounded.
struct BadRecording : std::runtime_error {
  BadRecording(std::size_t line, const std::string& what)
      : std::runtime_error(Excerpt("line " + std::to_string(line) + ": " + what, kMessageBytes)), line(line) {}
  std::size_t line;
};

// Throws BadRecording and nothing else but std::bad_alloc. Memory is a small multiple of the
// text's size. A last line cut off without its newline is dropped (Recording::cutOffLine).
Recording Parse(const std::string& text);
// The file, or as much of it as Parse needs to tell that it is too large; "" or why it cannot be
// read (the system's reason, or that it is not a regular file: a FIFO is refused, never waited on).
std::string ReadLimited(const std::string& path, std::string& text);

// The file's first lines: the version, a comment naming the program, and the start.
std::string HeaderText(const std::string& program, const std::string& start);
// One line, newline included.
std::string LineText(const Event& event);

// The frame's palette indices and the background colour that colour 0 shows as: FNV-1a over
// 64-bit words. (Two states that happen to look alike hash apart; a replay gives the same state.)
std::uint64_t FrameHash(const Framebuffer& frame);

// "12:03:04.05"
std::string TimeText(const TimeOfDay& t);
// What a key is, for a person: "'A'", "Enter", "F7" …
std::string KeyText(const Key& key);

}  // namespace platform::recording
