// The typeahead buffer: a ring of 15 keys, and the scan code that an extended key leaves for the
// next ReadKey.
#include "platform/keyboard.h"

namespace platform {

bool KeyBuffer::Push(Key key) {
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

std::uint8_t KeyBuffer::TakeCharacter() {
  if (pendingScan_) {
    pendingScan_ = false;
    return scan_;
  }
  const Key key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  ++taken_;
  if (key.character == 0) {
    pendingScan_ = true;
    scan_ = key.scanCode;
  }
  return key.character;
}

void KeyBuffer::Clear() { *this = KeyBuffer{}; }

KeyBuffer& Keyboard() {
  static KeyBuffer buffer;
  return buffer;
}

}  // namespace platform
