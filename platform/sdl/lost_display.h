// What the program does when its display goes away under it (the X server ends, or drops the
// connection; the Wayland compositor ends): it ends at once, exit code 1, with one line on
// standard error.
#pragma once

#include <SDL.h>

namespace platform::sdl {

constexpr int kLostDisplayExitCode = 1;

// Called once the window is open on the video driver SDL chose. On X11 it replaces Xlib's handler
// of a broken connection, which calls exit(): exit() would run the static backend's destructor,
// whose SDL_DestroyWindow then waits forever for an answer from the dead server, spinning a core.
// Ending with _exit runs no destructor and talks to no display.
void EndAtOnceIfDisplayLost();

// Called at SDL's quit event that no window's close and no signal explains: SDL's Wayland driver
// sends it when the compositor's connection breaks. Ends the program as above if that is why.
void EndIfDisplayLost(SDL_Window* window);

}  // namespace platform::sdl
