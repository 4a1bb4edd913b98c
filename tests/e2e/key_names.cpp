// Key names: control characters and PC scan codes to X keysym names.
#include "tests/e2e/key_names.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace e2e {

namespace {

const char* ScanCodeName(std::uint8_t scan) {
  switch (scan) {
    case 59: return "F1";
    case 60: return "F2";
    case 61: return "F3";
    case 62: return "F4";
    case 63: return "F5";
    case 64: return "F6";
    case 65: return "F7";
    case 66: return "F8";
    case 67: return "F9";
    case 68: return "F10";
    case 133: return "F11";
    case 134: return "F12";
    case 71: return "Home";
    case 72: return "Up";
    case 73: return "Prior";
    case 75: return "Left";
    case 77: return "Right";
    case 79: return "End";
    case 80: return "Down";
    case 81: return "Next";
    case 82: return "Insert";
    case 83: return "Delete";
    default: return nullptr;
  }
}

}  // namespace

std::optional<std::string> XKeyName(const platform::headless::ScriptKey& key) {
  if (key.isBreak) return "ctrl+Pause";
  const std::uint8_t c = key.key.character;
  if (c == 0) {
    const char* name = ScanCodeName(key.key.scanCode);
    if (name == nullptr) return std::nullopt;
    return name;
  }
  switch (c) {
    case 8: return "BackSpace";
    case 9: return "Tab";
    case 13: return "Return";
    case 27: return "Escape";
    default: break;
  }
  if (c >= 1 && c <= 26) return std::string("ctrl+") + static_cast<char>('a' + c - 1);
  if (c >= 0x20 && c < 0x7F) {
    // Keysyms of the printable ASCII characters are their codes.
    const char* name = XKeysymToString(static_cast<KeySym>(c));
    if (name == nullptr) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> XKeyNames(const std::vector<platform::headless::ScriptKey>& keys) {
  std::vector<std::string> names;
  for (const auto& key : keys) {
    auto name = XKeyName(key);
    if (!name) return std::nullopt;
    names.push_back(*name);
  }
  return names;
}

}  // namespace e2e
