// The game's window: the 640 × 480 frame of palette indices turned into colours straight into the
// window's own surface at a whole-number scale, centred on black, only the parts that changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/framebuffer.h"
#include "platform/changed_regions.h"

namespace platform::sdl {

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // Creates the window at `scale` × 640 × 480, or with 0 at the largest whole scale that fits the
  // desktop's usable area.
  bool Open(int scale = 0);
  bool IsOpen() const { return window_ != nullptr; }
  SDL_Window* Sdl() const { return window_; }
  void Close();

  // Whether a repaint would show something new: the frame was drawn on, its background colour
  // changed, or the window lost its contents (exposed, resized, restored, toggled).
  bool NeedsShowing(const Framebuffer& frame) const;
  // Shows what changed of the frame since the last time; the frame's `dirty` flag is cleared.
  void Show(Framebuffer& frame);

  void NoteRepaint() { repaint_ = true; }
  void ToggleFullScreen();

  // The display's frame period, 60 Hz when the display does not say.
  std::uint64_t FramePeriodMicros() const { return framePeriodMicros_; }
  // Re-reads the refresh rate, for a window moved to another display.
  void UpdateFramePeriod();

 private:
  // Writes `region` of the frame into the surface at the letterbox's place and scale.
  void Paint(SDL_Surface* surface, const Region& region, const Framebuffer& frame);

  SDL_Window* window_ = nullptr;
  bool repaint_ = true;
  // What the window shows: the frame's indices and background colour at the last present, and
  // the surface they went to (a new surface after a resize holds nothing yet).
  std::unique_ptr<Frame> shown_ = std::make_unique<Frame>();
  int shownBackground_ = -1;
  const SDL_Surface* shownSurface_ = nullptr;
  int shownSurfaceWidth_ = 0;
  int shownSurfaceHeight_ = 0;
  std::uint64_t framePeriodMicros_ = 16667;
  int windowedWidth_ = 0;  // the size to come back to from full screen
  int windowedHeight_ = 0;
};

}  // namespace platform::sdl
