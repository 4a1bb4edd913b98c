// The headless runner's key script: its text parsed into commands (keys to type, screenshots to
// take), each with the moment it is due.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key.h"

namespace platform::headless {

// One typed key, or Ctrl+Break (which sets the keyboard's break flag instead of queueing a key).
struct ScriptKey {
  Key key{};
  bool isBreak = false;

  friend bool operator==(const ScriptKey& a, const ScriptKey& b) {
    return a.key.character == b.key.character && a.key.scanCode == b.key.scanCode && a.isBreak == b.isBreak;
  }
};

// When a command is due. Untimed: at the program's next wait for a key. Timed: at
// (the absolute time given by `at`, or else the time the previous command happened) + afterMs.
struct Timing {
  bool timed = false;
  bool absolute = false;
  std::uint64_t atMs = 0;
  std::uint64_t afterMs = 0;

  friend bool operator==(const Timing&, const Timing&) = default;
};

struct ScriptCommand {
  enum class Kind { Keys, Shot };
  Kind kind = Kind::Keys;
  std::vector<ScriptKey> keys;  // Kind::Keys
  std::string shotName;         // Kind::Shot
  Timing timing;
  std::uint64_t earliestMs = 0;  // the earliest time it can happen, from the script alone
  int line = 0;  // 1-based line of the script text, for messages
};

// Throws std::invalid_argument, its message starting "line N: ", for a script that does not parse.
std::vector<ScriptCommand> ParseScript(const std::string& text);

}  // namespace platform::headless
