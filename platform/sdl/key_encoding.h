// Turning SDL keyboard events into the PC's keys: the typed character in code page 437, the control
// keys as their control codes, function and cursor keys (also with Shift, Ctrl, Alt) as character 0
// with the PC scan code, Alt+letter as 0 and the letter's scan code, and the two combinations that
// are not keys at all (Ctrl+Break, Alt+Enter). Pure: no SDL call.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>

#include "platform/keyboard.h"

namespace platform::sdl {

struct KeyAction {
  enum class Kind { kNone, kKeys, kBreak, kToggleFullScreen };
  Kind kind = Kind::kNone;
  // For kKeys: one key from a key press, or every character of a text event, in order.
  std::array<Key, SDL_TEXTINPUTEVENT_TEXT_SIZE> keys{};
  std::size_t count = 0;
};

// Key presses and text arrive as two kinds of event; a press that was taken as a key of its own
// (Ctrl+letter, Alt+letter, a keypad cursor key) must not also give the text that some systems
// send after it. The encoder remembers that between the two events.
class KeyEncoder {
 public:
  KeyAction Encode(const SDL_Event& event);

 private:
  KeyAction EncodeKeyDown(const SDL_KeyboardEvent& key);
  KeyAction EncodeText(const char* utf8);

  bool swallowText_ = false;
};

}  // namespace platform::sdl
