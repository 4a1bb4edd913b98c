// The game's window: the 640 × 480 frame of palette indices turned into colours, copied into a
// streaming texture and drawn at a whole-number scale, centred on black.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/framebuffer.h"

namespace platform::sdl {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // Creates the window at `scale` × 640 × 480, or with 0 at the largest whole scale that fits the
  // desktop's usable area, with a renderer (accelerated if there is one, else software) and the
  // frame's texture.
  bool Open(int scale = 0);
  bool IsOpen() const { return window_ != nullptr; }
  void Close();

  // Whether a repaint would show something new: the frame changed, its background colour changed,
  // or the window lost its contents (exposed, resized, restored, toggled).
  bool NeedsShowing(const Framebuffer& frame) const;
  // Draws the frame and presents it; the frame's `dirty` flag is cleared.
  void Show(Framebuffer& frame);

  void NoteRepaint() { repaint_ = true; }
  // The renderer lost its textures (a device reset): make a new one.
  void NoteDeviceReset();
  void ToggleFullScreen();

  // The display's frame period, 60 Hz when the display does not say.
  std::uint64_t FramePeriodMicros() const { return framePeriodMicros_; }
  // Re-reads the refresh rate, for a window moved to another display.
  void UpdateFramePeriod();

 private:
  bool CreateTexture();
  void Upload(const Framebuffer& frame);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool repaint_ = true;
  bool textureStale_ = true;
  int shownBackground_ = -1;
  std::uint64_t framePeriodMicros_ = 16667;
  int windowedWidth_ = 0;  // the size to come back to from full screen
  int windowedHeight_ = 0;
};

}  // namespace platform::sdl
