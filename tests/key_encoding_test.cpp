// The SDL key encoding: synthetic key and text events in, the PC's characters and scan codes (or
// Ctrl+Break, or the full-screen toggle) out. No display is needed.
#include "platform/sdl/key_encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::sdl::KeyAction;
using platform::sdl::KeyEncoder;

// Fills in the fields that tell one press from another: keycode, modifiers and repeat count. The
// physical scancode is not set, so the table exercises layout keycodes, not key positions.
// Modifiers come from the caller and are not worked out from earlier events, so every press in a
// chord must carry its own mod.
SDL_Event KeyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// Built from an unmodified press. SDL records a release in both the event type and the key state,
// so both are overwritten.
SDL_Event KeyUp(SDL_Keycode sym) {
  SDL_Event e = KeyDown(sym);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  return e;
}

// A text event has no modifier field, so Ctrl or Alt can only reach the encoder through the key
// press that comes before it.
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The copy stops one byte short of the field to keep room for the terminator. A longer string
  // would be cut, perhaps in the middle of a UTF-8 sequence, so keep test texts to a few
  // characters.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// What a run of events gives, written as the keys' characters ("/scan" for an extended key),
// "break" and "toggle", separated by spaces.
std::string Encode(const std::vector<SDL_Event>& events) {
  // One encoder sees the whole run, because what a text event gives can depend on the press before
  // it: "d" after Ctrl+D gives nothing. A new one for each call keeps that state from leaking into
  // the next case.
  KeyEncoder encoder;
  std::string out;
  for (const SDL_Event& e : events) {
    const KeyAction action = encoder.Encode(e);
    std::string piece;
    switch (action.kind) {
      case KeyAction::Kind::kKeys:
        // One event can give several keys: the single text "a½b" comes out as "97 171 98".
        for (std::size_t i = 0; i < action.count; ++i) {
          if (!piece.empty()) piece += ' ';
          piece += std::to_string(action.keys[i].character);
          // Character 0 marks an extended key, so F1 reads "0/59". For other keys the scan code is
          // left out, so the table does not check it.
          if (action.keys[i].character == 0) piece += "/" + std::to_string(action.keys[i].scanCode);
        }
        break;
      case KeyAction::Kind::kBreak: piece = "break"; break;
      case KeyAction::Kind::kToggleFullScreen: piece = "toggle"; break;
      case KeyAction::Kind::kNone: break;
    }
    // Events that give nothing leave no mark, not even a space: a press, its text and its release
    // read "97". The result therefore does not show which event of the run gave a key.
    if (piece.empty()) continue;
    if (!out.empty()) out += ' ';
    out += piece;
  }
  return out;
}

// Filled by position in the table, so the order of the fields matters.
struct Case {
  const char* name;
  std::vector<SDL_Event> events;
  // An empty string means that no event of the run may give anything.
  const char* expected;
};

// Typing a character is a key press followed by its text, as SDL delivers it.
std::vector<SDL_Event> Typed(SDL_Keycode sym, const char* text, Uint16 mod = KMOD_NONE) {
  // Only the press carries the modifiers; the release is sent without them.
  return {KeyDown(sym, mod), Text(text), KeyUp(sym)};
}

// Some codes follow a pattern that helps when adding cases. Ctrl with a letter gives its place in
// the alphabet, so D is 4. F1 to F10 count up from 59 plain, 84 with Shift, 94 with Ctrl and 104
// with Alt, so Ctrl+F5 is 94 + 4 = 98. F11 and F12 are a separate run from 133, two codes per
// modifier. Alt+0 follows Alt+9, hence 129.
std::vector<Case> Cases() {
  // Literals such as "\xC2\xBD" "b" are split on purpose: a hex escape takes in all the hex digits
  // that follow, so an unsplit b would become part of it. Right Alt with a letter key yields the
  // typed text, as AltGr does, while on named keys such as F2 it counts as Alt.
  return {
      // Characters come from the text, as the layout and Shift make them.
      {"Letter", Typed(SDLK_a, "a"), "97"},
      {"ShiftedLetter", Typed(SDLK_a, "A", KMOD_LSHIFT), "65"},
      {"Digit", Typed(SDLK_7, "7"), "55"},
      {"Space", Typed(SDLK_SPACE, " "), "32"},
      {"LayoutCharacterInCodePage", Typed(SDLK_SEMICOLON, "\xC3\xA9"), "130"},      // é
      {"AltGrCharacter", Typed(SDLK_q, "@", KMOD_RALT), "64"},
      {"AltGrAsCtrlAlt", Typed(SDLK_q, "@", KMOD_LCTRL | KMOD_RALT), "64"},
      {"CharacterOutsideCodePageIgnored", Typed(SDLK_e, "\xE2\x82\xAC", KMOD_RALT), ""},  // €
      {"ComposedTextGivesEveryCharacter", {Text("a\xC2\xBD" "b")}, "97 171 98"},        // a½b
      {"MalformedUtf8Skipped", {Text("\xC3" "a")}, "97"},
      // Keys without text.
      {"Enter", {KeyDown(SDLK_RETURN)}, "13"},
      {"KeypadEnter", {KeyDown(SDLK_KP_ENTER)}, "13"},
      {"Esc", {KeyDown(SDLK_ESCAPE)}, "27"},
      {"Backspace", {KeyDown(SDLK_BACKSPACE)}, "8"},
      {"Tab", {KeyDown(SDLK_TAB)}, "9"},
      {"ShiftTab", {KeyDown(SDLK_TAB, KMOD_LSHIFT)}, "0/15"},
      {"CtrlEnter", {KeyDown(SDLK_RETURN, KMOD_LCTRL)}, "10"},
      {"CtrlKeypadEnter", {KeyDown(SDLK_KP_ENTER, KMOD_RCTRL)}, "10"},
      {"CtrlBackspace", {KeyDown(SDLK_BACKSPACE, KMOD_LCTRL)}, "127"},
      {"AltBackspace", {KeyDown(SDLK_BACKSPACE, KMOD_LALT)}, "0/14"},
      {"CtrlEscIsEsc", {KeyDown(SDLK_ESCAPE, KMOD_LCTRL)}, "27"},
      {"CtrlA", {KeyDown(SDLK_a, KMOD_LCTRL)}, "1"},
      {"CtrlZ", {KeyDown(SDLK_z, KMOD_RCTRL)}, "26"},
      {"CtrlLetterSwallowsItsText", {KeyDown(SDLK_d, KMOD_LCTRL), Text("d")}, "4"},
      {"TextAfterCtrlLetterAndNewPress", {KeyDown(SDLK_d, KMOD_LCTRL), KeyUp(SDLK_d), KeyDown(SDLK_b), Text("b")},
       "4 98"},
      {"CtrlDigitTypesNothing", {KeyDown(SDLK_1, KMOD_LCTRL), Text("1")}, ""},
      {"AltLetterIsItsScanCode", {KeyDown(SDLK_x, KMOD_LALT), Text("x")}, "0/45"},
      {"AltLetterRow", {KeyDown(SDLK_q, KMOD_LALT), KeyDown(SDLK_a, KMOD_LALT), KeyDown(SDLK_m, KMOD_LALT)},
       "0/16 0/30 0/50"},
      {"AltShiftLetterIsAltLetter", {KeyDown(SDLK_p, KMOD_LALT | KMOD_LSHIFT), Text("P")}, "0/25"},
      {"AltDigits", {KeyDown(SDLK_1, KMOD_LALT), KeyDown(SDLK_0, KMOD_LALT), KeyDown(SDLK_EQUALS, KMOD_LALT)},
       "0/120 0/129 0/131"},
      {"AltWinsOverCtrl", {KeyDown(SDLK_c, KMOD_LALT | KMOD_LCTRL)}, "0/46"},
      {"AltPunctuationTypesNothing", {KeyDown(SDLK_COMMA, KMOD_LALT), Text(",")}, ""},
      // Function, cursor and editing keys: character 0 and the PC scan code.
      {"F1", {KeyDown(SDLK_F1)}, "0/59"},
      {"F10", {KeyDown(SDLK_F10)}, "0/68"},
      {"F11", {KeyDown(SDLK_F11)}, "0/133"},
      {"F12", {KeyDown(SDLK_F12)}, "0/134"},
      {"Cursor", {KeyDown(SDLK_UP), KeyDown(SDLK_LEFT), KeyDown(SDLK_RIGHT), KeyDown(SDLK_DOWN)}, "0/72 0/75 0/77 0/80"},
      {"Editing",
       {KeyDown(SDLK_HOME), KeyDown(SDLK_END), KeyDown(SDLK_PAGEUP), KeyDown(SDLK_PAGEDOWN), KeyDown(SDLK_INSERT),
        KeyDown(SDLK_DELETE)},
       "0/71 0/79 0/73 0/81 0/82 0/83"},
      {"ShiftedCursorKeepsItsCode", {KeyDown(SDLK_UP, KMOD_LSHIFT)}, "0/72"},
      // With modifiers, as the PC's BIOS gives them; Alt before Ctrl before Shift.
      {"ShiftF1ToF10", {KeyDown(SDLK_F1, KMOD_LSHIFT), KeyDown(SDLK_F10, KMOD_RSHIFT)}, "0/84 0/93"},
      {"CtrlF1ToF10", {KeyDown(SDLK_F1, KMOD_LCTRL), KeyDown(SDLK_F10, KMOD_RCTRL)}, "0/94 0/103"},
      {"AltF1ToF10", {KeyDown(SDLK_F1, KMOD_LALT), KeyDown(SDLK_F10, KMOD_LALT)}, "0/104 0/113"},
      {"ModifiedF11F12",
       {KeyDown(SDLK_F11, KMOD_LSHIFT), KeyDown(SDLK_F12, KMOD_LSHIFT), KeyDown(SDLK_F11, KMOD_LCTRL),
        KeyDown(SDLK_F12, KMOD_LCTRL), KeyDown(SDLK_F11, KMOD_LALT), KeyDown(SDLK_F12, KMOD_LALT)},
       "0/135 0/136 0/137 0/138 0/139 0/140"},
      {"CtrlShiftF5IsCtrlF5", {KeyDown(SDLK_F5, KMOD_LCTRL | KMOD_LSHIFT)}, "0/98"},
      {"AltCtrlF5IsAltF5", {KeyDown(SDLK_F5, KMOD_LCTRL | KMOD_LALT)}, "0/108"},
      {"RightAltCountsOnNamedKeys", {KeyDown(SDLK_F2, KMOD_RALT)}, "0/105"},
      {"CtrlCursor",
       {KeyDown(SDLK_LEFT, KMOD_LCTRL), KeyDown(SDLK_RIGHT, KMOD_LCTRL), KeyDown(SDLK_HOME, KMOD_LCTRL),
        KeyDown(SDLK_END, KMOD_LCTRL), KeyDown(SDLK_PAGEUP, KMOD_LCTRL), KeyDown(SDLK_PAGEDOWN, KMOD_LCTRL),
        KeyDown(SDLK_UP, KMOD_LCTRL), KeyDown(SDLK_DOWN, KMOD_LCTRL), KeyDown(SDLK_INSERT, KMOD_LCTRL),
        KeyDown(SDLK_DELETE, KMOD_LCTRL)},
       "0/115 0/116 0/119 0/117 0/132 0/118 0/141 0/145 0/146 0/147"},
      {"AltCursor",
       {KeyDown(SDLK_HOME, KMOD_LALT), KeyDown(SDLK_UP, KMOD_LALT), KeyDown(SDLK_PAGEUP, KMOD_LALT),
        KeyDown(SDLK_LEFT, KMOD_LALT), KeyDown(SDLK_RIGHT, KMOD_LALT), KeyDown(SDLK_END, KMOD_LALT),
        KeyDown(SDLK_DOWN, KMOD_LALT), KeyDown(SDLK_PAGEDOWN, KMOD_LALT), KeyDown(SDLK_INSERT, KMOD_LALT),
        KeyDown(SDLK_DELETE, KMOD_LALT)},
       "0/151 0/152 0/153 0/155 0/157 0/159 0/160 0/161 0/162 0/163"},
      {"CtrlKeypadCursor", {KeyDown(SDLK_KP_4, KMOD_LCTRL), Text("4")}, "0/115"},
      {"ShiftedEditingKeysKeepTheirCodes", {KeyDown(SDLK_INSERT, KMOD_LSHIFT), KeyDown(SDLK_DELETE, KMOD_LSHIFT)},
       "0/82 0/83"},
      {"HeldKeyRepeats", {KeyDown(SDLK_DOWN), KeyDown(SDLK_DOWN, KMOD_NONE, 1), KeyDown(SDLK_DOWN, KMOD_NONE, 1)},
       "0/80 0/80 0/80"},
      {"KeypadWithoutNumLockIsCursor", {KeyDown(SDLK_KP_8), Text("8"), KeyDown(SDLK_KP_PERIOD)}, "0/72 0/83"},
      {"KeypadWithNumLockTypesDigits", Typed(SDLK_KP_8, "8", KMOD_NUM), "56"},
      // Keys that give nothing.
      {"ModifiersAlone",
       {KeyDown(SDLK_LSHIFT, KMOD_LSHIFT), KeyDown(SDLK_LCTRL, KMOD_LCTRL), KeyDown(SDLK_LALT, KMOD_LALT),
        KeyDown(SDLK_CAPSLOCK), KeyDown(SDLK_NUMLOCKCLEAR)},
       ""},
      {"KeyWithoutPcCode", {KeyDown(SDLK_PRINTSCREEN), KeyDown(SDLK_APPLICATION)}, ""},
      {"PauseAlone", {KeyDown(SDLK_PAUSE)}, ""},
      {"KeyReleases", {KeyUp(SDLK_RETURN), KeyUp(SDLK_F1)}, ""},
      // The two combinations that are not keys.
      {"CtrlPauseIsBreak", {KeyDown(SDLK_PAUSE, KMOD_LCTRL)}, "break"},
      {"CancelIsBreak", {KeyDown(SDLK_CANCEL, KMOD_LCTRL)}, "break"},
      {"AltEnterToggles", {KeyDown(SDLK_RETURN, KMOD_LALT)}, "toggle"},
      {"AltKeypadEnterToggles", {KeyDown(SDLK_KP_ENTER, KMOD_RALT)}, "toggle"},
      {"HeldAltEnterTogglesOnce", {KeyDown(SDLK_RETURN, KMOD_LALT), KeyDown(SDLK_RETURN, KMOD_LALT, 1)}, "toggle"},
  };
}

// The cases share one test, and EXPECT lets the loop go on after a failure, so a single run
// reports every case that differs, by name.
TEST(KeyEncoding, Table) {
  for (const Case& c : Cases()) {
    // Encode returns a std::string, so this compares contents and not the addresses of two
    // literals.
    EXPECT_EQ(Encode(c.events), c.expected) << c.name;
  }
}

}  // namespace
