// The typeahead buffer between the player's input (platform/input.h) and ReadKey: bounded as the
// PC's (15 keys), each key a character and a scan code, an extended key's character being 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/key.h"

namespace platform {

class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False (and the key dropped) when the buffer is full, as the PC's beeps and drops.
  bool Push(Key key);
  bool Empty() const { return count_ == 0 && !pendingScan_; }
  // ReadKey's view: the character of the next key, then for an extended key its scan code.
  // Precondition: !Empty().
  std::uint8_t TakeCharacter();
  std::size_t Size() const { return count_; }
  // Keys taken from the buffer since it was cleared.
  std::uint64_t Taken() const { return taken_; }

  void NoteBreak() { breakPending_ = true; }
  bool BreakPending() const { return breakPending_; }

  void Clear();

 private:
  std::array<Key, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool pendingScan_ = false;
  std::uint8_t scan_ = 0;
  bool breakPending_ = false;
  std::uint64_t taken_ = 0;
};

KeyBuffer& Keyboard();

}  // namespace platform
