// The web driver's plan: the script's keys as Playwright names, through the PC's key table.
#include "tests/judge/plan.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/pc_keys.h"

namespace judge {

namespace {

using platform::PcKey;

// Playwright's names of the PC's named keys.
const char* WebName(PcKey key) {
  // There is no default, so a compiler can warn when a key is added to PcKey without a name here.
  switch (key) {
    case PcKey::kF1: return "F1";
    case PcKey::kF2: return "F2";
    case PcKey::kF3: return "F3";
    case PcKey::kF4: return "F4";
    case PcKey::kF5: return "F5";
    case PcKey::kF6: return "F6";
    case PcKey::kF7: return "F7";
    case PcKey::kF8: return "F8";
    case PcKey::kF9: return "F9";
    case PcKey::kF10: return "F10";
    case PcKey::kF11: return "F11";
    case PcKey::kF12: return "F12";
    case PcKey::kUp: return "ArrowUp";
    case PcKey::kDown: return "ArrowDown";
    case PcKey::kLeft: return "ArrowLeft";
    case PcKey::kRight: return "ArrowRight";
    case PcKey::kHome: return "Home";
    case PcKey::kEnd: return "End";
    case PcKey::kPgUp: return "PageUp";
    case PcKey::kPgDn: return "PageDown";
    case PcKey::kIns: return "Insert";
    case PcKey::kDel: return "Delete";
    case PcKey::kEnter: return "Enter";
    case PcKey::kEsc: return "Escape";
    case PcKey::kBackspace: return "Backspace";
    case PcKey::kTab: return "Tab";
  }
  return "";
}

// The leading comma lets the result follow another field directly, and an untimed step adds
// nothing. An absolute time is the sum of both parts: atMs 1000 with afterMs 250 gives
// ,"atMs":1250, while a relative one gives ,"afterMs":250.
std::string Timing(const platform::headless::Timing& timing) {
  if (!timing.timed) return "";
  return std::string(timing.absolute ? ",\"atMs\":" : ",\"afterMs\":") +
         std::to_string(timing.absolute ? timing.atMs + timing.afterMs : timing.afterMs);
}

// The scan code counts only when the character is 0, as for function keys and arrows, where
// nothing else tells two keys apart. With a character, two keys that produce it are taken as the
// same.
bool SameBytes(platform::Key a, platform::Key b) {
  return a.character == b.character && (a.character != 0 || a.scanCode == b.scanCode);
}

}  // namespace

std::optional<std::string> NamedOrAltChord(platform::Key bytes, const KeyNaming& naming) {
  // The order decides between chords that give the same bytes: the key without a modifier is tried
  // first, so the simplest name wins.
  const std::pair<unsigned, const char*> modifiers[] = {
      {platform::kNoModifier, ""}, {platform::kShiftHeld, naming.shift}, {platform::kCtrlHeld, naming.ctrl},
      {platform::kAltHeld, naming.alt}};
  for (const auto& [held, prefix] : modifiers) {
    // Relies on PcKey running without gaps from 0 to kTab as its last value; a key added after
    // kTab would never be found.
    for (int k = 0; k <= static_cast<int>(PcKey::kTab); ++k) {
      const auto key = static_cast<PcKey>(k);
      if (SameBytes(platform::PcKeyBytes(key, held), bytes)) return std::string(prefix) + naming.named(key);
    }
  }
  // The Alt chords sought below have no character, so bytes with one are left to the caller to
  // name.
  if (bytes.character != 0) return std::nullopt;
  for (const char letter : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789")) {
    if (const auto chord = platform::AltChordBytes(letter); chord && SameBytes(*chord, bytes)) {
      return std::string(naming.alt) + letter;
    }
  }
  return std::nullopt;
}

std::optional<std::string> WebKeyName(const platform::headless::ScriptKey& key) {
  if (key.isBreak) return "Control+Pause";
  if (auto name = NamedOrAltChord(key.key, KeyNaming{WebName, "Shift+", "Control+", "Alt+"})) return name;
  const std::uint8_t c = key.key.character;
  if (c == 0) return std::nullopt;
  // Maps 1 to 26 onto the letters: 3 gives 'a' + 2, so "Control+c".
  if (c >= 1 && c <= 26) return std::string("Control+") + static_cast<char>('a' + c - 1);
  if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  return std::nullopt;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed, and a byte of 0x80 or more would then be negative and be taken for
    // a control character.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string WebPlan(const std::vector<Step>& steps) {
  std::string plan;
  for (const Step& step : steps) {
    const std::string line = ",\"line\":" + std::to_string(step.line);
    switch (step.kind) {
      case Step::Kind::Keys: {
        std::string keys;
        for (const auto& key : step.keys) {
          const auto name = WebKeyName(key);
          // One key that cannot be named gives up the whole plan, and the line number leads back
          // to the script.
          if (!name) throw std::invalid_argument("line " + std::to_string(step.line) + ": a key a browser cannot press");
          keys += (keys.empty() ? "" : ",") + JsonString(*name);
        }
        plan += "{\"kind\":\"key\",\"keys\":[" + keys + "]" + Timing(step.timing) + line + "}\n";
        break;
      }
      case Step::Kind::Shot:
        plan += "{\"kind\":\"shot\",\"name\":" + JsonString(step.name) + Timing(step.timing) + line + "}\n";
        break;
      // Unlike keys and shots, an action is written without its timing.
      case Step::Kind::Action: {
        std::string args;
        for (const std::string& arg : step.args) args += (args.empty() ? "" : ",") + JsonString(arg);
        plan += "{\"kind\":\"step\",\"name\":" + JsonString(step.name) + ",\"args\":[" + args + "]" + line + "}\n";
        break;
      }
    }
  }
  return plan;
}

}  // namespace judge
