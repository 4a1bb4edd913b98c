// The window, its surface, and how a frame is shown.
//
// No renderer: the frame is turned from palette indices into the surface's pixel format and scaled
// by whole numbers by our own loop, into the window's surface (X11's shared-memory image), and
// only the rectangles that changed are sent to the display. A renderer would upload and scale the
// whole frame on every present, and on a machine without a GPU do it with a software rasteriser
// that loads a large GL stack: the star field then costs a third of a core instead of almost
// nothing. Where the video driver has no surface of its own (Wayland), SDL provides one over a
// renderer, and the same code runs.
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>
#include <vector>

#include "platform/sdl/letterbox.h"

namespace platform::sdl {

Window::~Window() { Close(); }

void Window::Close() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  shownSurface_ = nullptr;
}

bool Window::Open(int askedScale) {
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int fits = WholeScale(usable.w, usable.h);
  // A scale asked for that the screen cannot hold would leave a window the window manager cuts
  // down, with the frame at a smaller scale inside: the largest that fits is taken instead.
  int scale = askedScale > 0 ? std::min(askedScale, fits) : fits;
  window_ = SDL_CreateWindow("KORVANEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  SDL_ShowWindow(window_);
  // The frame's size is known only once the window manager has framed the window: a title bar
  // may leave too little room for the scale chosen from the bare usable area. A scale asked for
  // that fits the bare area is kept as it is.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (scale != askedScale && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    const int fitting = WholeScale(usable.w - left - right, usable.h - top - bottom);
    if (fitting < scale) {
      scale = fitting;
      SDL_SetWindowSize(window_, kScreenWidth * scale, kScreenHeight * scale);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  if (askedScale > scale) {
    std::cerr << "korvanel: --scale " << askedScale << " does not fit the screen's " << usable.w << " x " << usable.h
              << "; the window opens at --scale " << scale << '\n';
  }
  if (SDL_GetWindowSurface(window_) == nullptr) {
    Close();
    return false;
  }
  UpdateFramePeriod();
  repaint_ = true;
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
  return frame.dirty || repaint_ || frame.backgroundColor != shownBackground_;
}

void Window::Paint(SDL_Surface* surface, const Region& region, const Framebuffer& frame) {
  const FrameRect fit = FitFrame(surface->w, surface->h);
  std::array<Uint32, 16> colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const Rgb c = frame.ShownColor(static_cast<int>(i));
    colors[i] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  const int bytes = surface->format->BytesPerPixel;
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  // A window smaller than the frame shows it at scale 1, cut at the surface's edges.
  const int x0 = std::max(region.x, -fit.x / fit.scale);
  const int x1 = std::min(region.x + region.width, (surface->w - fit.x) / fit.scale);
  const int y0 = std::max(region.y, -fit.y / fit.scale);
  const int y1 = std::min(region.y + region.height, (surface->h - fit.y) / fit.scale);
  if (x0 >= x1 || y0 >= y1) return;
  const std::size_t rowBytes = static_cast<std::size_t>((x1 - x0) * fit.scale * bytes);
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* first = base + static_cast<std::ptrdiff_t>(fit.y + y * fit.scale) * surface->pitch +
                          static_cast<std::ptrdiff_t>(fit.x + x0 * fit.scale) * bytes;
    const std::uint8_t* source = &frame.pixels[static_cast<std::size_t>(y * kScreenWidth + x0)];
    if (bytes == 4) {
      auto* out = reinterpret_cast<Uint32*>(first);
      for (int x = x0; x < x1; ++x) {
        const Uint32 color = colors[*source++ & 15];
        for (int i = 0; i < fit.scale; ++i) *out++ = color;
      }
    } else {
      std::uint8_t* out = first;
      for (int x = x0; x < x1; ++x) {
        const Uint32 color = colors[*source++ & 15];
        for (int i = 0; i < fit.scale; ++i, out += bytes) {
          // The mapped value's low bytes, in the order the surface stores them.
          for (int b = 0; b < bytes; ++b) {
            const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * b : 8 * (bytes - 1 - b);
            out[b] = static_cast<std::uint8_t>(color >> shift);
          }
        }
      }
    }
    for (int i = 1; i < fit.scale; ++i) std::memcpy(first + static_cast<std::ptrdiff_t>(i) * surface->pitch, first, rowBytes);
  }
}

void Window::Show(Framebuffer& frame) {
  if (window_ == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const bool newSurface = surface != shownSurface_ || surface->w != shownSurfaceWidth_ ||
                          surface->h != shownSurfaceHeight_;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (repaint_ || newSurface || frame.backgroundColor != shownBackground_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    Paint(surface, Region{0, 0, kScreenWidth, kScreenHeight}, frame);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  } else {
    const std::vector<Region> changed = ChangedRegions(frame.pixels, *shown_);
    std::vector<SDL_Rect> rects;
    rects.reserve(changed.size());
    const FrameRect fit = FitFrame(surface->w, surface->h);
    for (const Region& region : changed) {
      Paint(surface, region, frame);
      rects.push_back(SDL_Rect{fit.x + region.x * fit.scale, fit.y + region.y * fit.scale,
                               region.width * fit.scale, region.height * fit.scale});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
  *shown_ = frame.pixels;
  shownBackground_ = frame.backgroundColor;
  shownSurface_ = surface;
  shownSurfaceWidth_ = surface->w;
  shownSurfaceHeight_ = surface->h;
  frame.dirty = false;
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
