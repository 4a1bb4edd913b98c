// Turning the browser's key presses into the PC's keys: the typed character in code page 437, the
// control keys as their control codes, function and cursor keys as character 0 with the PC scan
// code, and the two combinations that are not keys at all (Ctrl+Break, Alt+Enter). Pure: no
// browser call, so it is tested natively.
#pragma once

#include <string_view>

#include "platform/keyboard.h"

namespace platform::web {

struct WebKeyAction {
  enum class Kind { kNone, kKey, kBreak, kToggleFullScreen };
  Kind kind = Kind::kNone;
  Key key{};
};

// `code` and `key` as in a KeyboardEvent (key in UTF-8); `modifiers` the kMod* flags of web_host.h.
WebKeyAction EncodeWebKey(std::string_view code, std::string_view key, int modifiers);

}  // namespace platform::web
