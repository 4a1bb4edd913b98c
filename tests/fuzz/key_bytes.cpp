// Bytes to key script and back: see key_bytes.h for the language.
#include "tests/fuzz/key_bytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "platform/headless/script.h"

namespace reliability {

namespace {

constexpr std::uint8_t kEndCommand = 10;
constexpr std::uint8_t kWait = 11;
constexpr std::uint8_t kAt = 12;
constexpr std::uint8_t kSpecial = 0;

struct Special {
  std::string_view token;
  std::uint8_t scanCode;   // for an extended key
  std::uint8_t character;  // for a character the bytes cannot give directly
};

// In the order the special byte picks them; the script names them as written here.
constexpr std::array<Special, 26> kSpecials{{
    {"<F1>", 59, 0},    {"<F2>", 60, 0},    {"<F3>", 61, 0},    {"<F4>", 62, 0},     {"<F5>", 63, 0},
    {"<F6>", 64, 0},    {"<F7>", 65, 0},    {"<F8>", 66, 0},    {"<F9>", 67, 0},     {"<F10>", 68, 0},
    {"<F11>", 133, 0},  {"<F12>", 134, 0},  {"<Up>", 72, 0},    {"<Left>", 75, 0},   {"<Right>", 77, 0},
    {"<Down>", 80, 0},  {"<Home>", 71, 0},  {"<End>", 79, 0},   {"<PgUp>", 73, 0},   {"<PgDn>", 81, 0},
    {"<Ins>", 82, 0},   {"<Del>", 83, 0},   {"<Break>", 0, 0},  {"<#10>", 0, 10},    {"<#11>", 0, 11},
    {"<#12>", 0, 12},
}};
constexpr std::size_t kBreakIndex = 22;

std::string CharacterToken(std::uint8_t code) {
  switch (code) {
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 27: return "<Esc>";
    case 32: return "<Space>";
    default: break;
  }
  const bool plain = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
  if (plain) return std::string(1, static_cast<char>(code));
  return "<#" + std::to_string(code) + ">";
}

// A key script being written: the timing waits for the key command it belongs to. As in a script,
// `at` replaces the waits before it and waits after it add up. An `at` before the time the script
// has already reached (which a script may not name) is written as that time: due at once, as
// the run would have it.
class ScriptWriter {
 public:
  void Key(std::string token) { keys_ += token; }
  void Wait(std::uint64_t ms) {
    EndCommand();
    timed_ = true;
    afterMs_ += ms;
  }
  void At(std::uint64_t ms) {
    EndCommand();
    timed_ = true;
    absolute_ = true;
    atMs_ = ms;
    afterMs_ = 0;
  }
  void EndCommand() {
    if (keys_.empty()) return;
    if (absolute_) {
      atMs_ = std::max(atMs_, earliestMs_);
      text_ += "at " + std::to_string(atMs_) + "\n";
    }
    if (timed_ && (afterMs_ > 0 || !absolute_)) text_ += "wait " + std::to_string(afterMs_) + "\n";
    earliestMs_ = (absolute_ ? atMs_ : earliestMs_) + afterMs_;
    text_ += "key " + keys_ + "\n";
    keys_.clear();
    timed_ = absolute_ = false;
    atMs_ = afterMs_ = 0;
  }
  std::string Finish() {
    EndCommand();
    return text_;
  }

 private:
  std::string text_;
  std::string keys_;
  bool timed_ = false;
  bool absolute_ = false;
  std::uint64_t atMs_ = 0;
  std::uint64_t afterMs_ = 0;
  std::uint64_t earliestMs_ = 0;  // of the latest key command
};

void AddWaits(std::vector<std::uint8_t>& bytes, std::uint64_t ms) {
  // Squares from the largest down: every number of milliseconds is a sum of a few.
  do {
    std::uint64_t t = std::min<std::uint64_t>(255, static_cast<std::uint64_t>(std::sqrt(static_cast<double>(ms))));
    while (t * t > ms) --t;
    while ((t + 1) * (t + 1) <= ms && t < 255) ++t;
    bytes.push_back(kWait);
    bytes.push_back(static_cast<std::uint8_t>(t));
    ms -= t * t;
  } while (ms > 0);
}

void AddTiming(std::vector<std::uint8_t>& bytes, const platform::headless::Timing& timing, bool first) {
  if (!timing.timed) {
    if (!first) bytes.push_back(kEndCommand);
    return;
  }
  std::uint64_t rest = timing.afterMs;
  if (timing.absolute) {
    std::uint64_t t = std::min<std::uint64_t>(255, static_cast<std::uint64_t>(std::sqrt(timing.atMs / 10.0)));
    while (10 * t * t > timing.atMs) --t;
    bytes.push_back(kAt);
    bytes.push_back(static_cast<std::uint8_t>(t));
    rest += timing.atMs - 10 * t * t;  // `at` then `wait`: due at the sum
    if (rest == 0) return;
  }
  AddWaits(bytes, rest);
}

void AddKey(std::vector<std::uint8_t>& bytes, const platform::headless::ScriptKey& key) {
  const auto special = [&](std::size_t index) {
    bytes.push_back(kSpecial);
    bytes.push_back(static_cast<std::uint8_t>(index));
  };
  if (key.isBreak) return special(kBreakIndex);
  const std::uint8_t c = key.key.character;
  if (c == kEndCommand || c == kWait || c == kAt) return special(kBreakIndex + 1 + (c - kEndCommand));
  if (c != 0) return bytes.push_back(c);
  for (std::size_t i = 0; i < kBreakIndex; ++i) {
    if (kSpecials[i].scanCode == key.key.scanCode) return special(i);
  }
  throw std::invalid_argument("no byte for scan code " + std::to_string(key.key.scanCode));
}

}  // namespace

std::string ScriptFromBytes(const std::uint8_t* bytes, std::size_t size) {
  ScriptWriter script;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    const bool hasArgument = i + 1 < size;
    if (b == kEndCommand) {
      script.EndCommand();
    } else if (b == kWait || b == kAt) {
      if (!hasArgument) break;
      const std::uint64_t t = bytes[++i];
      if (b == kWait) {
        script.Wait(t * t);
      } else {
        script.At(10 * t * t);
      }
    } else if (b == kSpecial) {
      if (!hasArgument) break;
      const Special& special = kSpecials[bytes[++i] % kSpecials.size()];
      script.Key(std::string(special.token));
    } else {
      script.Key(CharacterToken(b));
    }
  }
  return script.Finish();
}

std::vector<std::uint8_t> BytesFromScript(const std::string& scriptText) {
  std::vector<std::uint8_t> bytes;
  bool first = true;
  for (const platform::headless::ScriptCommand& command : platform::headless::ParseScript(scriptText)) {
    if (command.kind != platform::headless::ScriptCommand::Kind::Keys) continue;
    AddTiming(bytes, command.timing, first);
    for (const platform::headless::ScriptKey& key : command.keys) AddKey(bytes, key);
    first = false;
  }
  return bytes;
}

}  // namespace reliability
