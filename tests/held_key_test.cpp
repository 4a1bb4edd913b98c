// A held key on the SDL backend, on SDL's dummy video driver (a window with no screen): the key's
// repeats fill the typeahead buffer to its fifteen keys and no further, and the program goes on
// waiting, reading and drawing while they arrive.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/crt.h"
#include "platform/framebuffer.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"

namespace {

SDL_Event RepeatPress() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = 1;
  e.key.keysym.sym = SDLK_x;
  e.key.keysym.scancode = SDL_SCANCODE_X;
  return e;
}

SDL_Event RepeatText() {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.text[0] = 'x';
  return e;
}

class HeldKey : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window with no screen behind it, drawn in software
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    previous_ = platform::InstalledBackend();
    platform::ResetServices();
    backend_ = std::make_unique<platform::sdl::SdlBackend>();
    platform::InstallBackend(backend_.get());
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(platform::Screen().status, platform::GraphicsStatus::Ready) << SDL_GetError();
  }
  void TearDown() override {
    platform::InstallBackend(previous_);
    backend_.reset();
    platform::ResetServices();
  }
  static void Hold(int repeats) {
    for (int i = 0; i < repeats; ++i) {
      SDL_Event press = RepeatPress();
      SDL_Event text = RepeatText();
      SDL_PushEvent(&press);
      SDL_PushEvent(&text);
    }
  }

  platform::Backend* previous_ = nullptr;
  std::unique_ptr<platform::sdl::SdlBackend> backend_;
};

TEST_F(HeldKey, RepeatsFillTheBufferToFifteenAndTheRestIsDropped) {
  Hold(5000);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(platform::Keyboard().Size(), platform::KeyBuffer::kCapacity);
  std::string read;
  while (KeyPressed()) read += static_cast<char>(ReadKey());
  EXPECT_EQ(read, std::string(15, 'x'));
  Hold(3);  // once read, the buffer takes keys again
  Delay(5);
  EXPECT_EQ(platform::Keyboard().Size(), 3U);
}

TEST_F(HeldKey, WhileItsRepeatsArriveTheProgramWaitsReadsAndDrawsOn) {
  std::atomic<bool> holding{true};
  std::thread keyboard([&] {
    while (holding) {
      Hold(1);
      std::this_thread::sleep_for(std::chrono::microseconds(500));  // faster than any key repeat
    }
  });
  int reads = 0;
  for (int frame = 0; frame < 20; ++frame) {
    Delay(10);
    SetColor(frame % 16);
    Bar(0, 0, 100, 100);
    while (KeyPressed() && reads < 1000) {
      EXPECT_EQ(ReadKey(), 'x');
      ++reads;
    }
    EXPECT_LE(platform::Keyboard().Size(), platform::KeyBuffer::kCapacity);
  }
  holding = false;
  keyboard.join();
  EXPECT_GT(reads, 0);
  EXPECT_GT(backend_->PresentCount(), 0U);
}

}  // namespace
