// Key names: control characters and PC scan codes to X keysym names, through the PC's key table.
#include "tests/e2e/key_names.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/pc_keys.h"
#include "tests/judge/plan.h"

namespace e2e {

namespace {

using platform::PcKey;

// X keysym names of the PC's named keys.
const char* XName(PcKey key) {
  // There is no default, so a compiler that checks switches over enums can name a key left out.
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
    case PcKey::kUp: return "Up";
    case PcKey::kDown: return "Down";
    case PcKey::kLeft: return "Left";
    case PcKey::kRight: return "Right";
    case PcKey::kHome: return "Home";
    case PcKey::kEnd: return "End";
    // Prior and Next are X's names for Page Up and Page Down.
    case PcKey::kPgUp: return "Prior";
    case PcKey::kPgDn: return "Next";
    case PcKey::kIns: return "Insert";
    case PcKey::kDel: return "Delete";
    case PcKey::kEnter: return "Return";
    case PcKey::kEsc: return "Escape";
    case PcKey::kBackspace: return "BackSpace";
    case PcKey::kTab: return "Tab";
  }
  return "";
}

}  // namespace

std::optional<std::string> XKeyName(const platform::headless::ScriptKey& key) {
  if (key.isBreak) return "ctrl+Pause";
  // A name found here wins over the ctrl+letter form that codes 1 to 26 get below.
  if (auto name = judge::NamedOrAltChord(key.key, judge::KeyNaming{XName, "shift+", "ctrl+", "alt+"})) return name;
  const std::uint8_t c = key.key.character;
  // Without a character and without a name from above there is nothing to type.
  if (c == 0) return std::nullopt;
  // Code 1 is ctrl+a and 26 is ctrl+z; 3 gives 'a' + 3 - 1, so ctrl+c.
  if (c >= 1 && c <= 26) return std::string("ctrl+") + static_cast<char>('a' + c - 1);
  if (c >= 0x20 && c < 0x7F) {
    // Keysyms of the printable ASCII characters are their codes.
    const char* name = XKeysymToString(static_cast<KeySym>(c));
    if (name == nullptr) return std::nullopt;
    return name;
  }
  // Left over are 27 to 31 when unnamed, 127 and everything above.
  return std::nullopt;
}

// All or nothing: one key without a name drops the whole list, so a caller never types half of it.
// An empty list gives an empty list, not none.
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
