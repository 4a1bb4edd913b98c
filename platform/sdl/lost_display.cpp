// The end of the program when its display connection breaks: Xlib's handler for X11 (Xlib would
// end the process through exit), a look at the Wayland connection when SDL says quit (SDL's
// Wayland driver turns the broken connection into its quit event, which alone would pass for the
// window closed).
#include "platform/sdl/lost_display.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <SDL_syswm.h>

#ifdef KORVANEL_X11
#include <X11/Xlib.h>
#endif
#ifdef KORVANEL_WAYLAND
#include <wayland-client.h>
#endif

namespace platform::sdl {

namespace {

[[noreturn]] void EndWith(const char* line, std::size_t length) {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, length);
  _exit(kLostDisplayExitCode);
}

#ifdef KORVANEL_X11
// Xlib calls this from whichever call found the connection broken; it must not return.
int EndOnBrokenConnection(Display* display) {
  char line[160];
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  const int length = std::snprintf(line, sizeof line, "korvanel: lost the connection to the display %s\n",
                                   name != nullptr ? name : "");
  const auto size = length < 0 ? 0 : static_cast<std::size_t>(length) < sizeof line ? static_cast<std::size_t>(length) : sizeof line - 1;
  EndWith(line, size);
}
#endif

}  // namespace

void EndAtOnceIfDisplayLost() {
#ifdef KORVANEL_X11
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(EndOnBrokenConnection);
#endif
}

void EndIfDisplayLost([[maybe_unused]] SDL_Window* window) {
#ifdef KORVANEL_WAYLAND
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) return;
  if (wl_display_get_error(info.info.wl.display) == 0) return;
  static constexpr char kLine[] = "korvanel: lost the connection to the Wayland compositor\n";
  EndWith(kLine, sizeof kLine - 1);
#endif
}

}  // namespace platform::sdl
