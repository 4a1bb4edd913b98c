// The window, its renderer and the frame's texture, and how a frame is shown.
//
// The renderer is created without vsync: a present that waited for the display would stall Delay
// and ReadKey. Pacing to the display's rate is the backend's job. Scaling is by whole numbers with
// nearest-pixel sampling, so every pixel of the frame is a sharp square of scale × scale.
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/letterbox.h"

namespace platform::sdl {

namespace {

std::uint32_t Argb(Rgb c) {
  return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

}  // namespace

Window::~Window() { Close(); }

void Window::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

bool Window::Open(int askedScale) {
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int scale = askedScale > 0 ? askedScale : WholeScale(usable.w, usable.h);
  window_ = SDL_CreateWindow("KORVANEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  SDL_ShowWindow(window_);
  // The frame's size is known only once the window manager has framed the window: a title bar
  // may leave too little room for the scale chosen from the bare usable area.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (askedScale == 0 && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    const int fitting = WholeScale(usable.w - left - right, usable.h - top - bottom);
    if (fitting < scale) {
      scale = fitting;
      SDL_SetWindowSize(window_, kScreenWidth * scale, kScreenHeight * scale);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }

  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr || !CreateTexture()) {
    Close();
    return false;
  }
  UpdateFramePeriod();
  repaint_ = true;
  return true;
}

bool Window::CreateTexture() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  textureStale_ = true;
  return true;
}

void Window::UpdateFramePeriod() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  int hz = 0;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) hz = mode.refresh_rate;
  if (hz <= 0) hz = 60;
  framePeriodMicros_ = 1'000'000 / static_cast<std::uint64_t>(hz);
}

bool Window::NeedsShowing(const Framebuffer& frame) const {
  return frame.dirty || repaint_ || textureStale_ || frame.backgroundColor != shownBackground_;
}

void Window::NoteDeviceReset() {
  CreateTexture();
  repaint_ = true;
}

void Window::Upload(const Framebuffer& frame) {
  std::array<std::uint32_t, 16> colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = Argb(kPalette[i]);
  // Colour 0 is whatever SetBkColor last chose; the frame itself keeps index 0.
  colors[0] = Argb(kPalette[static_cast<std::size_t>(frame.backgroundColor & 15)]);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  const std::uint8_t* source = frame.pixels.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < kScreenWidth; ++x) row[x] = colors[*source++ & 15];
  }
  SDL_UnlockTexture(texture_);
  shownBackground_ = frame.backgroundColor;
  textureStale_ = false;
}

void Window::Show(Framebuffer& frame) {
  if (renderer_ == nullptr) return;
  if (frame.dirty || textureStale_ || frame.backgroundColor != shownBackground_) Upload(frame);
  frame.dirty = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const FrameRect fit = FitFrame(width, height);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  repaint_ = false;
}

void Window::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Without a window manager to honour the request, SDL takes the window for the display's size
  // and keeps believing it after the way back; setting the size again makes it true.
  if (full && windowedWidth_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  // The game is played from the keyboard alone: no pointer over a full screen.
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  repaint_ = true;
}

}  // namespace platform::sdl
