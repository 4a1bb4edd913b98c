// Keyboard, speaker, timing, random-number and exit services, on top of the installed backend and
// the typeahead buffer.
#include "platform/crt.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/framebuffer.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"
#include "platform/services.h"

namespace {

// A 64-bit linear congruential generator (Knuth's MMIX constants); Random uses its high half.
std::uint64_t randomState = 0;

std::uint32_t NextRandom() {
  randomState = randomState * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<std::uint32_t>(randomState >> 32);
}

}  // namespace

namespace platform {

void ResetServices() {
  Screen() = Framebuffer{};
  Keyboard().Clear();
  LineInput() = LineInputState{};
  randomState = 0;
}

}  // namespace platform

// A pending Ctrl+Break counts as a key, so that a polling loop ends and the ReadKey after it exits.
bool KeyPressed() {
  platform::CurrentBackend().Poll();
  return !platform::Keyboard().Empty() || platform::Keyboard().BreakPending();
}

unsigned char ReadKey() {
  auto& keyboard = platform::Keyboard();
  while (!keyboard.BreakPending() && keyboard.Empty()) platform::CurrentBackend().WaitForKey();
  if (keyboard.BreakPending()) Halt(255);
  return keyboard.TakeCharacter();
}

void Sound(int hz) {
  if (hz <= 18) return;  // the timer's divisor would not fit in 16 bits
  // Above the timer's own clock the divisor would be 0, which is silence: the highest pitch instead.
  const std::uint32_t divisor = platform::kTimerHz / static_cast<std::uint32_t>(hz);
  platform::CurrentBackend().SetSpeaker(std::max<std::uint32_t>(divisor, 1));
}

void NoSound() { platform::CurrentBackend().SetSpeaker(0); }

// Only time passes, none for 0 or less: a wait for keys is KeyPressed's or ReadKey's alone.
void Delay(int ms) { platform::CurrentBackend().Sleep(std::max(ms, 0)); }

int Random(int n) {
  if (n <= 0) return 0;
  return static_cast<int>((static_cast<std::uint64_t>(NextRandom()) * static_cast<std::uint64_t>(n)) >> 32);
}

void Randomize() {
  const platform::TimeOfDay t = platform::CurrentBackend().ReadTimeOfDay();
  randomState = static_cast<std::uint64_t>(((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths);
}

unsigned char UpCase(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<unsigned char>(ch - 'a' + 'A') : ch;
}

std::string Str(long value) { return std::to_string(value); }

std::string CharToText(unsigned char ch) { return std::string(1, static_cast<char>(ch)); }

void Halt(int exitCode) {
  platform::CurrentBackend().Exit(exitCode);
  std::abort();  // a backend's Exit never comes back
}
