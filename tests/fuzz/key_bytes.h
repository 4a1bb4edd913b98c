// The fuzzer's input language: a string of bytes read as keys to type and the virtual times to type
// them, turned into a key script for the headless runner, and real key scripts turned back into
// bytes for the seed corpus.
//
// Byte by byte:
//   1-255 except 10, 11, 12   the key of that character code, added to the current key command
//   10                        ends the current key command; the next one is untimed (it happens
//                             at the program's next wait for a key)
//   11 t                      ends it; the next one happens t² ms after the previous one
//   12 t                      ends it; the next one happens when the clock reaches 10·t² ms (at
//                             once if the commands before it are due later than that)
//   0 s                       the special key s mod 26: the 22 function, cursor and editing keys,
//                             Ctrl+Break, or the characters 10, 11 and 12
// Every key of one command is typed at once, so a long command overflows the typeahead buffer.
// Times that come before any key are kept for the next key; a time at the very end is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

// The key script that `bytes` stand for. Always parses.
std::string ScriptFromBytes(const std::uint8_t* bytes, std::size_t size);

// The bytes of a key script's key commands and their timing (shots are left out). Throws
// std::invalid_argument for a script that does not parse.
std::vector<std::uint8_t> BytesFromScript(const std::string& scriptText);

}  // namespace reliability
