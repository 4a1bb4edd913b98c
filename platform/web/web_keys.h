// The web page's keys: a browser's KeyboardEvent told as the neutral key press of the PC
// keyboard's policy (platform/key_policy.h), which gives its bytes and actions. Pure: no browser
// call, so it is tested natively.
#pragma once

#include <string_view>

#include "platform/key_policy.h"

namespace platform::web {

// `code` and `key` as in a KeyboardEvent (key in UTF-8); `modifiers` the kMod* flags of web_host.h.
// The press and `key` share their text, so the press lives no longer than `key`.
KeyPress WebKeyPress(std::string_view code, std::string_view key, int modifiers);

inline KeyAction EncodeWebKey(std::string_view code, std::string_view key, int modifiers) {
  return EncodeKeyPress(WebKeyPress(code, key, modifiers));
}

}  // namespace platform::web
