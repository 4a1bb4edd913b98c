// The end of the program when its X connection breaks. Other video drivers need nothing here:
// only Xlib ends the process (through exit) when its connection breaks.
#include "platform/sdl/lost_display.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#ifdef KORVANEL_X11
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

namespace {

#ifdef KORVANEL_X11
// Xlib calls this from whichever call found the connection broken; it must not return.
int EndOnBrokenConnection(Display* display) {
  char line[160];
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  const int length = std::snprintf(line, sizeof line, "korvanel: lost the connection to the display %s\n",
                                   name != nullptr ? name : "");
  if (length > 0) {
    const auto size = static_cast<std::size_t>(length) < sizeof line ? static_cast<std::size_t>(length) : sizeof line - 1;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
  }
  _exit(kLostDisplayExitCode);
}
#endif

}  // namespace

void EndAtOnceIfDisplayLost() {
#ifdef KORVANEL_X11
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(EndOnBrokenConnection);
#endif
}

}  // namespace platform::sdl
