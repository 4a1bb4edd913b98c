// The web page's key encoding: KeyboardEvent code, key and modifiers in, the PC's bytes (or
// Ctrl+Break, or the full-screen toggle) out. Pure C++, run natively.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/web/web_host.h"

namespace {

using platform::web::EncodeWebKey;
using platform::web::kModAlt;
using platform::web::kModAltGraph;
using platform::web::kModCtrl;
using platform::web::kModRepeat;
using platform::web::kModShift;
using platform::web::WebKeyAction;

// "65" for a character, "0/59" for an extended key, "break", "full", or "-" for nothing.
std::string Encoded(const char* code, const char* key, int modifiers = 0) {
  const WebKeyAction action = EncodeWebKey(code, key, modifiers);
  switch (action.kind) {
    case WebKeyAction::Kind::kNone: return "-";
    case WebKeyAction::Kind::kBreak: return "break";
    case WebKeyAction::Kind::kToggleFullScreen: return "full";
    // The one kind that goes on past the switch; the others return their word without looking at
    // action.key.
    case WebKeyAction::Kind::kKey: break;
  }
  // A zero character marks an extended key, which only its scan code tells apart: F1 gives "0/59".
  // Characters are written as numbers, so é shows as its code page byte, "130".
  if (action.key.character != 0) return std::to_string(action.key.character);
  return "0/" + std::to_string(action.key.scanCode);
}

struct Case {
  const char* what;
  // The physical key, named by its position whatever the layout.
  const char* code;
  // What the layout makes of that key: the typed character in UTF-8, or a name such as "ArrowUp".
  const char* key;
  // The kMod bits joined with |; 0 when no modifier is held.
  int modifiers;
  // Written in the form that Encoded() returns.
  const char* expected;
};

// Has no state of its own; it ties the rows of Case to the TEST_P below.
class WebKeys : public testing::TestWithParam<Case> {};

TEST_P(WebKeys, GiveThePcBytes) {
  const Case& c = GetParam();
  // Encoded() returns a std::string, so this compares the text and not two pointers. The row's
  // description is printed on failure, to tell which row it was.
  EXPECT_EQ(Encoded(c.code, c.key, c.modifiers), c.expected) << c.what;
}

// Each row runs as a test of its own. Rows that share a code or key show which input decides: KeyQ
// with "a" gives 97 from the layout, while Ctrl on KeyD with a Cyrillic letter gives 4, D's place
// in the alphabet. AltGr arrives with the Ctrl and Alt bits set too, yet must still type its "@"
// (64). Numpad8 follows the key value, 0/72 or 56, and a repeated Alt+Enter gives nothing, so
// holding it down toggles the screen once.
INSTANTIATE_TEST_SUITE_P(
    Table, WebKeys,
    testing::Values(
        Case{"digit", "Digit1", "1", 0, "49"},
        Case{"letter from the layout (AZERTY A on the Q key)", "KeyQ", "a", 0, "97"},
        Case{"shifted letter", "KeyA", "A", kModShift, "65"},
        Case{"code page 437 letter", "Semicolon", "\xc3\xa9", 0, "130"},
        Case{"character outside the code page", "KeyE", "\xe2\x82\xac", kModAltGraph, "-"},
        Case{"AltGr is not a chord", "KeyQ", "@", kModCtrl | kModAlt | kModAltGraph, "64"},
        Case{"Enter", "Enter", "Enter", 0, "13"},
        Case{"keypad Enter", "NumpadEnter", "Enter", 0, "13"},
        Case{"Esc", "Escape", "Escape", 0, "27"},
        Case{"Backspace", "Backspace", "Backspace", 0, "8"},
        Case{"Tab", "Tab", "Tab", 0, "9"},
        Case{"Shift+Tab", "Tab", "Tab", kModShift, "0/15"},
        Case{"F1", "F1", "F1", 0, "0/59"},
        Case{"F5, the browser's reload", "F5", "F5", 0, "0/63"},
        Case{"F12", "F12", "F12", 0, "0/134"},
        Case{"Up", "ArrowUp", "ArrowUp", 0, "0/72"},
        Case{"PgDn", "PageDown", "PageDown", 0, "0/81"},
        Case{"Del", "Delete", "Delete", 0, "0/83"},
        Case{"keypad 8 with Num Lock off", "Numpad8", "ArrowUp", 0, "0/72"},
        Case{"keypad 8 with Num Lock on", "Numpad8", "8", 0, "56"},
        Case{"Ctrl+A", "KeyA", "a", kModCtrl, "1"},
        Case{"Ctrl+S, the browser's save", "KeyS", "s", kModCtrl, "19"},
        Case{"Ctrl+F, the browser's find", "KeyF", "f", kModCtrl, "6"},
        Case{"Ctrl+letter from a non-Latin layout: by position", "KeyD", "\xd0\xb2", kModCtrl, "4"},
        Case{"Ctrl+digit types nothing", "Digit1", "1", kModCtrl, "-"},
        Case{"Alt+letter", "KeyQ", "q", kModAlt, "0/16"},
        Case{"Alt+digit", "Digit1", "1", kModAlt, "0/120"},
        Case{"Ctrl+Break", "Pause", "Cancel", kModCtrl, "break"},
        Case{"Alt+Enter", "Enter", "Enter", kModAlt, "full"},
        Case{"Alt+Enter held down", "Enter", "Enter", kModAlt | kModRepeat, "-"},
        Case{"a modifier alone", "ShiftLeft", "Shift", kModShift, "-"},
        Case{"a key the PC lacks", "MediaPlayPause", "MediaPlayPause", 0, "-"}));

}  // namespace
