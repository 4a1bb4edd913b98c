// The SDL window's keys: SDL's key and text events told as the neutral key presses of the PC
// keyboard's policy (platform/key_policy.h), which gives their bytes and actions. Pure: no SDL call.
#pragma once

#include <SDL.h>

#include "platform/key_policy.h"

namespace platform::sdl {

// Key presses and their text arrive as two kinds of event; a press that was taken as a key of its
// own (Ctrl+letter, Alt+letter, a keypad cursor key) must not also give the text that some systems
// send after it, and the text of a press is typed with that press's modifiers and US character.
// The encoder remembers the press between the two events.
class KeyEncoder {
 public:
  KeyAction Encode(const SDL_Event& event);

 private:
  bool swallowText_ = false;
  KeyPress pressed_{};  // the last press of a character key, for the text that follows it
};

}  // namespace platform::sdl
