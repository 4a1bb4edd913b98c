// The program's input: arrivals into the typeahead buffer, the end request through Halt's road.
#include "platform/input.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/keyboard.h"

namespace platform {

namespace {

class BufferInput final : public Input {
 public:
  bool Key(platform::Key key) override { return Keyboard().Push(key); }
  void Break() override { Keyboard().NoteBreak(); }
  void End(int code) override {
    CurrentBackend().Exit(code);
    std::abort();  // a backend's Exit never comes back
  }
  std::size_t KeysWaiting() const override {
    return Keyboard().Empty() ? 0 : std::max<std::size_t>(1, Keyboard().Size());
  }
  bool BreakPending() const override { return Keyboard().BreakPending(); }
  std::uint64_t KeysTaken() const override { return Keyboard().Taken(); }
};

}  // namespace

Input& ProgramInput() {
  static BufferInput input;
  return input;
}

}  // namespace platform
