// The PC keyboard's policy through every front end: one table of key presses and what the PC makes
// of them (its bytes, Ctrl+Break, the full-screen toggle), each press typed in the SDL window's and
// the web page's own names and run through that front end's encoder; then what only one front end
// has (SDL's text events apart from the press, the page's codes and key names).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_policy.h"
#include "platform/sdl/key_encoding.h"
#include "platform/utf8.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"

namespace {

using platform::KeyAction;
using platform::KeyName;
using platform::KeyPress;
using platform::Named;
using platform::PcKey;

// What a run of actions gives: "65" for a character, "0/59" for a key with a scan code, "break",
// "full", separated by spaces; nothing for nothing.
void Describe(const KeyAction& action, std::string& out) {
  // The space goes in front of a piece when `out` already holds something. As `out` belongs to the
  // caller, several calls build one line: three presses of Down read "0/80 0/80 0/80", with no
  // space at either end.
  auto add = [&out](const std::string& piece) {
    if (!out.empty()) out += ' ';
    out += piece;
  };
  switch (action.kind) {
    case KeyAction::Kind::kKeys:
      // One action can carry several keys: the single SDL text event "a½b" comes back as 97, 171
      // and 98.
      for (std::size_t i = 0; i < action.count; ++i) {
        const platform::Key key = action.keys[i];
        // A nonzero character is printed alone and its scan code is dropped, so these tests do not
        // check the scan code that goes with a character key.
        add(key.character != 0 ? std::to_string(key.character) : "0/" + std::to_string(key.scanCode));
      }
      break;
    case KeyAction::Kind::kBreak: add("break"); break;
    case KeyAction::Kind::kToggleFullScreen: add("full"); break;
    // Adds no piece, so a press that gives nothing leaves no trace: Alt+Enter followed by its
    // repeat must read "full" and nothing more. A row that expects "" passes only if all its
    // actions end here or carry no keys.
    case KeyAction::Kind::kNone: break;
  }
}

// The rows' modifiers.
enum : unsigned { kShift = 1, kCtrl = 2, kAlt = 4, kAltGr = 8, kRepeat = 16 };

// Sets all five flags from the mask, overwriting what the press had, while its name, text and US
// character pass through unchanged. A bit left out of the mask therefore means the flag is false.
KeyPress WithModifiers(KeyPress press, unsigned modifiers) {
  press.shift = (modifiers & kShift) != 0;
  press.ctrl = (modifiers & kCtrl) != 0;
  press.alt = (modifiers & kAlt) != 0;
  press.altGr = (modifiers & kAltGr) != 0;
  press.repeat = (modifiers & kRepeat) != 0;
  return press;
}
// Leaves `text` empty, which is how both front ends tell a named key from a character key and know
// to look it up in kNames.
KeyPress Press(KeyName name, unsigned modifiers = 0) {
  KeyPress press;
  press.name = name;
  return WithModifiers(press, modifiers);
}
// Lets the rows name a PcKey directly. Pause and Break are given as KeyName and go to the overload
// above.
KeyPress Press(PcKey key, unsigned modifiers = 0) { return Press(Named(key), modifiers); }
// A character key: what it types, and its character on the US layout.
KeyPress Types(std::string_view text, char us, unsigned modifiers = 0) {
  KeyPress press;
  press.text = text;
  // Also the search key for kPositions, so a row may only use a US character listed there. The
  // AZERTY row types "a" with 'q' here: the text says what the layout gives, this says which key
  // was hit.
  press.usCharacter = us;
  return WithModifiers(press, modifiers);
}
// A key the PC does not have.
KeyPress Unnamed(unsigned modifiers = 0) { return WithModifiers({}, modifiers); }

// One line of the shared table. Its presses are typed in order as a single run, and `expected` is
// the joined text that Describe builds for all of them together.
struct Row {
  const char* what;
  std::vector<KeyPress> presses;
  const char* expected;
};

// Expected values follow Describe's notation, with one entry for each key produced, not for each
// press. For the Russian row, "100 68 122" is d, D and z: the letters are outside the code page,
// so the US letters of their keys stand in, with Shift making the second one a capital. A new row
// needs its key in kNames or its US character in kPositions, or the lookup reports a failure.
std::vector<Row> Rows() {
  return {
      // Characters come from the layout, Shift and AltGr.
      {"letter", {Types("a", 'a')}, "97"},
      {"shifted letter", {Types("A", 'a', kShift)}, "65"},
      {"digit", {Types("7", '7')}, "55"},
      {"space", {Types(" ", ' ')}, "32"},
      {"the layout's letter, not the US one (AZERTY A on the Q key)", {Types("a", 'q')}, "97"},
      {"the layout's character in the code page", {Types("\xC3\xA9", ';')}, "130"},  // é
      {"AltGr character", {Types("@", 'q', kAltGr)}, "64"},
      {"AltGr as the right Alt", {Types("@", 'q', kAlt | kAltGr)}, "64"},
      {"AltGr as Ctrl+Alt", {Types("@", 'q', kCtrl | kAlt | kAltGr)}, "64"},
      {"AltGr character outside the code page", {Types("\xE2\x82\xAC", 'e', kAltGr)}, ""},  // €
      {"letters outside the code page: their keys' US letters (Russian layout)",
       {Types("\xD0\xB2", 'd'), Types("\xD0\x92", 'd', kShift), Types("\xD1\x8F", 'z')}, "100 68 122"},  // в В я
      {"digit-row letter outside the code page: the US digit (Lithuanian layout)", {Types("\xC4\x85", '1')}, "49"},
      {"a layout's letter in the code page stays itself (Greek alpha)", {Types("\xCE\xB1", 'a')}, "224"},
      {"letter outside the code page on a key without a US letter", {Types("\xD0\xB6", ';')}, ""},  // ж
      // Named keys, as the PC's BIOS gives them with each modifier; Alt before Ctrl before Shift.
      {"Enter", {Press(PcKey::kEnter)}, "13"},
      {"Esc", {Press(PcKey::kEsc)}, "27"},
      {"Backspace", {Press(PcKey::kBackspace)}, "8"},
      {"Tab", {Press(PcKey::kTab)}, "9"},
      {"Shift+Tab", {Press(PcKey::kTab, kShift)}, "0/15"},
      {"Ctrl+Enter", {Press(PcKey::kEnter, kCtrl)}, "10"},
      {"Ctrl+Backspace", {Press(PcKey::kBackspace, kCtrl)}, "127"},
      {"Alt+Backspace", {Press(PcKey::kBackspace, kAlt)}, "0/14"},
      {"Ctrl+Esc is Esc", {Press(PcKey::kEsc, kCtrl)}, "27"},
      {"F1 to F12",
       {Press(PcKey::kF1), Press(PcKey::kF2), Press(PcKey::kF3), Press(PcKey::kF4), Press(PcKey::kF5),
        Press(PcKey::kF6), Press(PcKey::kF7), Press(PcKey::kF8), Press(PcKey::kF9), Press(PcKey::kF10),
        Press(PcKey::kF11), Press(PcKey::kF12)},
       "0/59 0/60 0/61 0/62 0/63 0/64 0/65 0/66 0/67 0/68 0/133 0/134"},
      {"cursor keys", {Press(PcKey::kUp), Press(PcKey::kLeft), Press(PcKey::kRight), Press(PcKey::kDown)},
       "0/72 0/75 0/77 0/80"},
      {"editing keys",
       {Press(PcKey::kHome), Press(PcKey::kEnd), Press(PcKey::kPgUp), Press(PcKey::kPgDn), Press(PcKey::kIns),
        Press(PcKey::kDel)},
       "0/71 0/79 0/73 0/81 0/82 0/83"},
      {"Shift leaves the gray keys alone",
       {Press(PcKey::kUp, kShift), Press(PcKey::kIns, kShift), Press(PcKey::kDel, kShift)}, "0/72 0/82 0/83"},
      {"Shift, Ctrl, Alt with F1 and F10",
       {Press(PcKey::kF1, kShift), Press(PcKey::kF10, kShift), Press(PcKey::kF1, kCtrl), Press(PcKey::kF10, kCtrl),
        Press(PcKey::kF1, kAlt), Press(PcKey::kF10, kAlt)},
       "0/84 0/93 0/94 0/103 0/104 0/113"},
      {"Shift, Ctrl, Alt with F11 and F12",
       {Press(PcKey::kF11, kShift), Press(PcKey::kF12, kShift), Press(PcKey::kF11, kCtrl), Press(PcKey::kF12, kCtrl),
        Press(PcKey::kF11, kAlt), Press(PcKey::kF12, kAlt)},
       "0/135 0/136 0/137 0/138 0/139 0/140"},
      {"Ctrl+Shift+F5 is Ctrl+F5", {Press(PcKey::kF5, kCtrl | kShift)}, "0/98"},
      {"Alt+Ctrl+F5 is Alt+F5", {Press(PcKey::kF5, kCtrl | kAlt)}, "0/108"},
      {"a right Alt that may be AltGr is Alt on a named key", {Press(PcKey::kF2, kAlt | kAltGr)}, "0/105"},
      {"Ctrl with the cursor and editing keys",
       {Press(PcKey::kLeft, kCtrl), Press(PcKey::kRight, kCtrl), Press(PcKey::kHome, kCtrl), Press(PcKey::kEnd, kCtrl),
        Press(PcKey::kPgUp, kCtrl), Press(PcKey::kPgDn, kCtrl), Press(PcKey::kUp, kCtrl), Press(PcKey::kDown, kCtrl),
        Press(PcKey::kIns, kCtrl), Press(PcKey::kDel, kCtrl)},
       "0/115 0/116 0/119 0/117 0/132 0/118 0/141 0/145 0/146 0/147"},
      {"Alt with the cursor and editing keys",
       {Press(PcKey::kHome, kAlt), Press(PcKey::kUp, kAlt), Press(PcKey::kPgUp, kAlt), Press(PcKey::kLeft, kAlt),
        Press(PcKey::kRight, kAlt), Press(PcKey::kEnd, kAlt), Press(PcKey::kDown, kAlt), Press(PcKey::kPgDn, kAlt),
        Press(PcKey::kIns, kAlt), Press(PcKey::kDel, kAlt)},
       "0/151 0/152 0/153 0/155 0/157 0/159 0/160 0/161 0/162 0/163"},
      {"a held key repeats", {Press(PcKey::kDown), Press(PcKey::kDown, kRepeat), Press(PcKey::kDown, kRepeat)},
       "0/80 0/80 0/80"},
      // Chords: the control codes of Ctrl+letter, the scan codes of Alt+letter or digit; the key's
      // own character gives nothing else.
      {"Ctrl+letters", {Types("a", 'a', kCtrl), Types("z", 'z', kCtrl), Types("s", 's', kCtrl), Types("f", 'f', kCtrl)},
       "1 26 19 6"},
      {"Ctrl+letter of a non-Latin layout: by position", {Types("\xD0\xB2", 'd', kCtrl)}, "4"},
      {"Ctrl+digit types nothing", {Types("1", '1', kCtrl)}, ""},
      {"Alt+letters: their US keys' scan codes",
       {Types("x", 'x', kAlt), Types("q", 'q', kAlt), Types("a", 'a', kAlt), Types("m", 'm', kAlt)},
       "0/45 0/16 0/30 0/50"},
      {"Alt+Shift+letter is Alt+letter", {Types("P", 'p', kAlt | kShift)}, "0/25"},
      {"Alt+digits, minus and equals",
       {Types("1", '1', kAlt), Types("0", '0', kAlt), Types("-", '-', kAlt), Types("=", '=', kAlt)},
       "0/120 0/129 0/130 0/131"},
      {"Alt+letter of a non-Latin layout: by position", {Types("\xD0\xB2", 'd', kAlt)}, "0/32"},
      {"Alt wins over Ctrl", {Types("c", 'c', kAlt | kCtrl)}, "0/46"},
      {"Alt+punctuation types nothing", {Types(",", ',', kAlt)}, ""},
      // The combinations that are no keys, and keys that give nothing.
      {"Ctrl+Pause is Break", {Press(KeyName::kPause, kCtrl)}, "break"},
      {"the Break key", {Press(KeyName::kBreak, kCtrl), Press(KeyName::kBreak)}, "break break"},
      {"Pause alone", {Press(KeyName::kPause)}, ""},
      {"Alt+Enter toggles full screen", {Press(PcKey::kEnter, kAlt)}, "full"},
      {"Alt+Enter held down toggles once", {Press(PcKey::kEnter, kAlt), Press(PcKey::kEnter, kAlt | kRepeat)},
       "full"},
      {"a key the PC lacks", {Unnamed(), Unnamed(kShift), Unnamed(kCtrl), Unnamed(kAlt)}, ""},
  };
}

// The front ends' names of the keys without a character.
struct FrontEndName {
  // What NamesOf searches by. Each name stands in the table once, so the order of the entries does
  // not matter.
  KeyName name;
  SDL_Keycode sdl;
  // The web code says which key it is and webKey what it means. Both are needed: Pause and Break
  // share the code "Pause" and differ only in the key, "Pause" against "Cancel".
  const char* webCode;
  const char* webKey;
};
// Named keys that appear in the rows must be listed here. The kNone entry serves the presses made
// by Unnamed, so that they too reach the encoders as a real key, Print Screen, instead of failing
// the lookup.
const FrontEndName kNames[] = {
    {Named(PcKey::kF1), SDLK_F1, "F1", "F1"},
    {Named(PcKey::kF2), SDLK_F2, "F2", "F2"},
    {Named(PcKey::kF3), SDLK_F3, "F3", "F3"},
    {Named(PcKey::kF4), SDLK_F4, "F4", "F4"},
    {Named(PcKey::kF5), SDLK_F5, "F5", "F5"},
    {Named(PcKey::kF6), SDLK_F6, "F6", "F6"},
    {Named(PcKey::kF7), SDLK_F7, "F7", "F7"},
    {Named(PcKey::kF8), SDLK_F8, "F8", "F8"},
    {Named(PcKey::kF9), SDLK_F9, "F9", "F9"},
    {Named(PcKey::kF10), SDLK_F10, "F10", "F10"},
    {Named(PcKey::kF11), SDLK_F11, "F11", "F11"},
    {Named(PcKey::kF12), SDLK_F12, "F12", "F12"},
    {Named(PcKey::kUp), SDLK_UP, "ArrowUp", "ArrowUp"},
    {Named(PcKey::kDown), SDLK_DOWN, "ArrowDown", "ArrowDown"},
    {Named(PcKey::kLeft), SDLK_LEFT, "ArrowLeft", "ArrowLeft"},
    {Named(PcKey::kRight), SDLK_RIGHT, "ArrowRight", "ArrowRight"},
    {Named(PcKey::kHome), SDLK_HOME, "Home", "Home"},
    {Named(PcKey::kEnd), SDLK_END, "End", "End"},
    {Named(PcKey::kPgUp), SDLK_PAGEUP, "PageUp", "PageUp"},
    {Named(PcKey::kPgDn), SDLK_PAGEDOWN, "PageDown", "PageDown"},
    {Named(PcKey::kIns), SDLK_INSERT, "Insert", "Insert"},
    {Named(PcKey::kDel), SDLK_DELETE, "Delete", "Delete"},
    {Named(PcKey::kEnter), SDLK_RETURN, "Enter", "Enter"},
    {Named(PcKey::kEsc), SDLK_ESCAPE, "Escape", "Escape"},
    {Named(PcKey::kBackspace), SDLK_BACKSPACE, "Backspace", "Backspace"},
    {Named(PcKey::kTab), SDLK_TAB, "Tab", "Tab"},
    {KeyName::kPause, SDLK_PAUSE, "Pause", "Pause"},
    {KeyName::kBreak, SDLK_CANCEL, "Pause", "Cancel"},  // the browsers' Ctrl+Pause
    {KeyName::kNone, SDLK_PRINTSCREEN, "PrintScreen", "PrintScreen"},  // a key the PC lacks
};

// Where the rows' character keys are: SDL's scan codes and the browser's codes.
struct Position {
  // The key's character on the US layout without Shift, matched exactly: a shifted letter is still
  // looked up by its small letter, as "A" is by 'a'.
  char us;
  SDL_Scancode sdl;
  const char* web;
};
// Holds just the characters that the rows use, not a whole keyboard. It is kept apart from the
// text typed, so that a row can put a foreign letter on a known key.
const Position kPositions[] = {
    {'a', SDL_SCANCODE_A, "KeyA"}, {'c', SDL_SCANCODE_C, "KeyC"}, {'d', SDL_SCANCODE_D, "KeyD"},
    {'e', SDL_SCANCODE_E, "KeyE"}, {'f', SDL_SCANCODE_F, "KeyF"}, {'m', SDL_SCANCODE_M, "KeyM"},
    {'p', SDL_SCANCODE_P, "KeyP"}, {'q', SDL_SCANCODE_Q, "KeyQ"}, {'s', SDL_SCANCODE_S, "KeyS"},
    {'x', SDL_SCANCODE_X, "KeyX"}, {'z', SDL_SCANCODE_Z, "KeyZ"}, {'0', SDL_SCANCODE_0, "Digit0"},
    {'1', SDL_SCANCODE_1, "Digit1"}, {'7', SDL_SCANCODE_7, "Digit7"}, {'-', SDL_SCANCODE_MINUS, "Minus"},
    {'=', SDL_SCANCODE_EQUALS, "Equal"}, {';', SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {',', SDL_SCANCODE_COMMA, "Comma"}, {' ', SDL_SCANCODE_SPACE, "Space"},
};

const FrontEndName& NamesOf(KeyName name) {
  for (const FrontEndName& entry : kNames) {
    if (entry.name == name) return entry;
  }
  // ADD_FAILURE marks the test as failed but does not stop it, so a valid reference must still be
  // returned. The first entry serves for that, and the row's own comparison may then fail as well;
  // this message is the one that gives the cause.
  ADD_FAILURE() << "no front end names for key " << static_cast<int>(name);
  return kNames[0];
}

// Must not be asked for character 0, which has no entry and would count as a failure. The SDL side
// checks for it before calling, and the web side calls only for presses that have text.
const Position& PositionOf(char us) {
  for (const Position& entry : kPositions) {
    if (entry.us == us) return entry;
  }
  ADD_FAILURE() << "no position for '" << us << "'";
  return kPositions[0];
}

// The scan code defaults to unknown, and the cases of SdlKeys leave it so: what they expect has to
// come from the key code and the modifiers alone. SdlFrontEnd passes one for character keys, since
// the fallback to the US letter depends on the position.
SDL_Event KeyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event KeyUp(SDL_Keycode sym) {
  // Starts from a key press and changes only the type and the state, so a release carries no
  // modifiers and no scan code, even after a chord.
  SDL_Event e = KeyDown(sym);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  return e;
}

SDL_Event Text(std::string_view utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Stops one byte short of the array to leave room for the terminating zero. Longer text would be
  // cut there, possibly in the middle of a character; the texts used here are a few bytes long.
  std::memcpy(e.text.text, utf8.data(), std::min(utf8.size(), sizeof e.text.text - 1));
  return e;
}

std::string EncodeSdl(const std::vector<SDL_Event>& events) {
  // One encoder sees the whole run, because a text event is judged by the press before it: after
  // Ctrl+D the text "d" must be swallowed, and after the new press of B the text "b" must be
  // typed, giving "4 98". A fresh encoder for each call keeps that state from leaking into the
  // next row or case.
  platform::sdl::KeyEncoder encoder;
  std::string out;
  for (const SDL_Event& e : events) Describe(encoder.Encode(e), out);
  return out;
}

// The SDL window: a key press with SDL's key code (the layout's character on the key, without
// Shift) and scan code, then the text it types as an event of its own, then the release.
struct SdlFrontEnd {
  // Becomes part of the test's name through FrontEndNames.
  static constexpr const char* kName = "Sdl";

  // Rebuilds the key code from the text, as the rows do not store it. Named keys and keys the PC
  // lacks have no text and take theirs from kNames.
  static SDL_Keycode KeyCodeOf(const KeyPress& press) {
    if (press.text.empty()) return NamesOf(press.name).sdl;
    std::size_t pos = 0;
    // Only the first character counts. Text that does not decode becomes 0, which is SDLK_UNKNOWN.
    const char32_t c = platform::NextUtf8(press.text, pos).value_or(0);
    // SDL names a letter key by its small letter, so "A" with Shift gives 'a' and the Shift
    // travels in the modifiers. Characters from 0x80 up keep their own code point: é is 0xE9.
    return c < 0x80 ? std::tolower(static_cast<int>(c)) : static_cast<SDL_Keycode>(c);
  }

  static std::string Type(const std::vector<KeyPress>& presses) {
    std::vector<SDL_Event> events;
    for (const KeyPress& press : presses) {
      Uint16 mod = KMOD_NONE;
      if (press.shift) mod |= KMOD_LSHIFT;
      if (press.ctrl) mod |= KMOD_LCTRL;
      // SDL reports AltGr in different ways, and the rows cover three: kAlt with kAltGr becomes
      // the right Alt, adding kCtrl gives left Ctrl with right Alt, and kAltGr alone becomes
      // KMOD_MODE on the next line. Plain kAlt is the left Alt, which must not be taken for AltGr.
      if (press.alt) mod |= press.altGr ? KMOD_RALT : KMOD_LALT;
      if (press.altGr && !press.alt) mod |= KMOD_MODE;
      const SDL_Keycode sym = KeyCodeOf(press);
      // Named keys have no US character, so they go without a scan code; looking up 0 would report
      // a failure.
      const SDL_Scancode scancode = press.usCharacter != 0 ? PositionOf(press.usCharacter).sdl : SDL_SCANCODE_UNKNOWN;
      events.push_back(KeyDown(sym, mod, press.repeat ? 1 : 0, scancode));
      // Sent after chords too, so the encoder has to drop it: Ctrl+A is followed by the text "a",
      // yet the row expects 1 alone and not "1 97".
      if (!press.text.empty()) events.push_back(Text(press.text));
      // The release follows each press, repeats included. In the row of a held Alt+Enter it is
      // thus the repeat flag, not a missing release, that keeps the second press from toggling
      // again.
      events.push_back(KeyUp(sym));
    }
    // The events are encoded only once the whole row is collected, so that all its presses go
    // through the same encoder.
    return EncodeSdl(events);
  }
};

// The web page: one KeyboardEvent for each press, with its code, its key and the page's flags.
struct WebFrontEnd {
  static constexpr const char* kName = "Web";

  // Unlike the SDL side, each press is one call that gets code, key and flags together, with no
  // separate text event and no encoder object carried from press to press.
  static std::string Type(const std::vector<KeyPress>& presses) {
    std::string out;
    for (const KeyPress& press : presses) {
      std::string code;
      std::string key;
      if (press.text.empty()) {
        // Break arrives here as code "Pause" with key "Cancel", the pair a browser gives for
        // Ctrl+Pause.
        code = NamesOf(press.name).webCode;
        key = NamesOf(press.name).webKey;
      } else {
        // The code follows the position and the key follows the layout: the AZERTY row gives code
        // "KeyQ" with key "a" and expects 97.
        code = PositionOf(press.usCharacter).web;
        key = press.text;
      }
      int modifiers = 0;
      if (press.shift) modifiers |= platform::web::kModShift;
      if (press.ctrl) modifiers |= platform::web::kModCtrl;
      if (press.alt) modifiers |= platform::web::kModAlt;
      // Set alongside the Alt flag when a row has both, where the SDL side folds the two into one
      // right Alt. The encoder has to sort out the combination itself: Ctrl, Alt and AltGr with
      // "@" must still give 64.
      if (press.altGr) modifiers |= platform::web::kModAltGraph;
      if (press.repeat) modifiers |= platform::web::kModRepeat;
      Describe(platform::web::EncodeWebKey(code, key, modifiers), out);
    }
    return out;
  }
};

// The fixture holds nothing. The front end is reached through TypeParam, whose static Type is all
// that the test calls.
template <class FrontEnd>
class KeyPolicy : public testing::Test {};

// GoogleTest asks GetName for the suffix of each type's tests. Without it they would be numbered
// by their place in the list, which is why the index passed in can be ignored.
struct FrontEndNames {
  template <class FrontEnd>
  static std::string GetName(int) {
    return FrontEnd::kName;
  }
};

using FrontEnds = testing::Types<SdlFrontEnd, WebFrontEnd>;
// Runs the shared table once for each type in FrontEnds. Another front end joins by offering a
// static kName and a static Type that takes the presses and returns Describe's text.
TYPED_TEST_SUITE(KeyPolicy, FrontEnds, FrontEndNames);

TYPED_TEST(KeyPolicy, EachPressGivesThePcBytes) {
  for (const Row& row : Rows()) {
    // The left side is a std::string, so the contents are compared, not the pointers. EXPECT lets
    // the loop go on after a mismatch, so one run reports all the rows that fail, each by its
    // description.
    EXPECT_EQ(TypeParam::Type(row.presses), row.expected) << row.what;
  }
}

// SDL alone: its key codes beyond the rows' (the keypad, either hand's modifiers), text that comes
// apart from the press (after a chord, from an input method, not UTF-8), and key releases.
struct SdlCase {
  const char* what;
  // Raw events, not presses, so a case can leave out the release, send text with no press before
  // it, or use keypad codes that the shared table does not have.
  std::vector<SDL_Event> events;
  const char* expected;
};

TEST(SdlKeys, Events) {
  // Some literals are split, as in "\xC2\xBD" "b", because a hex escape would otherwise take the
  // following a or b as one more digit. In the case that is not UTF-8, 0xC3 lacks its second byte
  // and 0xC1 cannot start a character, so only a and b remain: "97 98". The keypad cases turn on
  // KMOD_NUM: without it SDLK_KP_8 gives Up and its text is dropped; with it the text gives 56.
  const SdlCase cases[] = {
      {"text after a chord and a new press is typed",
       {KeyDown(SDLK_d, KMOD_LCTRL), Text("d"), KeyUp(SDLK_d), KeyDown(SDLK_b), Text("b")}, "4 98"},
      {"text alone (an input method) gives every character", {Text("a\xC2\xBD" "b")}, "97 171 98"},  // a½b
      {"text alone has no key to fall back on", {Text("\xD0\xB2")}, ""},
      {"bytes that are not UTF-8 are skipped", {Text("\xC3" "a" "\xC1\xA1" "b")}, "97 98"},
      {"right Ctrl and right Shift", {KeyDown(SDLK_z, KMOD_RCTRL), KeyDown(SDLK_F10, KMOD_RSHIFT)}, "26 0/93"},
      {"keypad Enter", {KeyDown(SDLK_KP_ENTER), KeyDown(SDLK_KP_ENTER, KMOD_RCTRL)}, "13 10"},
      {"right Alt with keypad Enter toggles", {KeyDown(SDLK_KP_ENTER, KMOD_RALT)}, "full"},
      {"keypad without Num Lock is cursor keys, its digit text swallowed",
       {KeyDown(SDLK_KP_8), Text("8"), KeyDown(SDLK_KP_PERIOD)}, "0/72 0/83"},
      {"keypad with Num Lock types digits", {KeyDown(SDLK_KP_8, KMOD_NUM), Text("8"), KeyUp(SDLK_KP_8)}, "56"},
      {"Ctrl with a keypad cursor key", {KeyDown(SDLK_KP_4, KMOD_LCTRL), Text("4")}, "0/115"},
      {"modifiers and keys the PC lacks, alone",
       {KeyDown(SDLK_LSHIFT, KMOD_LSHIFT), KeyDown(SDLK_LCTRL, KMOD_LCTRL), KeyDown(SDLK_LALT, KMOD_LALT),
        KeyDown(SDLK_CAPSLOCK), KeyDown(SDLK_NUMLOCKCLEAR), KeyDown(SDLK_APPLICATION)},
       ""},
      {"key releases", {KeyUp(SDLK_RETURN), KeyUp(SDLK_F1)}, ""},
  };
  // EncodeSdl makes a new encoder for each case, so the order of the cases does not matter.
  for (const SdlCase& c : cases) EXPECT_EQ(EncodeSdl(c.events), c.expected) << c.what;
}

// The page alone: the keypad and the keys the browser names by `key`, and what a browser may
// leave out (a code under Wayland's WebKit, the AltGr state on Windows).
struct WebCase {
  const char* what;
  // Either "Unidentified" or an empty string stands for a browser that gives no code, and both
  // must lead to the fallback on `key`.
  const char* code;
  const char* key;
  // The page's own kMod bits, not the kShift to kRepeat bits of the shared rows; the two sets must
  // not be mixed.
  int modifiers;
  const char* expected;
};

TEST(WebKeys, Events) {
  using namespace platform::web;
  // The Ctrl+Alt cases mark where a chord ends and AltGr begins when the browser does not report
  // AltGr. "@" on KeyQ is not that key's US character, so it is typed as 64, while "q" on KeyQ and
  // "-" on Minus are, and stay Alt chords with 0/16 and 0/130. With Shift added, "!" on Digit1
  // gives nothing.
  const WebCase cases[] = {
      {"keypad Enter", "NumpadEnter", "Enter", 0, "13"},
      {"keypad 8 with Num Lock off", "Numpad8", "ArrowUp", 0, "0/72"},
      {"keypad 8 with Num Lock on", "Numpad8", "8", 0, "56"},
      {"Ctrl with keypad 4, Num Lock off", "Numpad4", "ArrowLeft", kModCtrl, "0/115"},
      {"no code: Enter by its key", "Unidentified", "Enter", 0, "13"},
      {"empty code: Esc by its key", "", "Escape", 0, "27"},
      {"no code: a cursor key", "Unidentified", "ArrowUp", kModCtrl, "0/141"},
      {"no code: Alt+Enter", "Unidentified", "Enter", kModAlt, "full"},
      {"no code: Ctrl+Pause", "Unidentified", "Pause", kModCtrl, "break"},
      {"no code: a letter", "Unidentified", "a", 0, "97"},
      {"no code: a letter outside the code page has no US key", "Unidentified", "\xD0\xB2", 0, ""},
      {"AltGr as Ctrl+Alt without its state: @ on a German Q", "KeyQ", "@", kModCtrl | kModAlt, "64"},
      {"AltGr as Ctrl+Alt without its state: { on a German 7", "Digit7", "{", kModCtrl | kModAlt, "123"},
      {"Ctrl+Alt+letter is still Alt+letter", "KeyQ", "q", kModCtrl | kModAlt, "0/16"},
      {"Ctrl+Alt with a US key's own symbol is still Alt+symbol", "Minus", "-", kModCtrl | kModAlt, "0/130"},
      {"Ctrl+Alt+Shift with a symbol types nothing", "Digit1", "!", kModCtrl | kModAlt | kModShift, ""},
      {"a dead key", "BracketLeft", "Dead", 0, ""},
      {"an input method's key", "KeyA", "Process", 0, ""},
      {"a modifier alone", "ShiftLeft", "Shift", kModShift, ""},
      {"a media key", "MediaPlayPause", "MediaPlayPause", 0, ""},
  };
  for (const WebCase& c : cases) {
    // A new string for each case, since Describe appends to what it is given.
    std::string out;
    Describe(EncodeWebKey(c.code, c.key, c.modifiers), out);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

}  // namespace
