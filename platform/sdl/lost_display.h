// What the program does when its display goes away under it (the X server ends, or drops the
// connection): it ends at once, exit code 1, with one line on standard error.
#pragma once

namespace platform::sdl {

constexpr int kLostDisplayExitCode = 1;

// Called once the window is open on the video driver SDL chose. On X11 it replaces Xlib's handler
// of a broken connection, which calls exit(): exit() would run the static backend's destructor,
// whose SDL_DestroyWindow then waits forever for an answer from the dead server, spinning a core.
// Ending with _exit runs no destructor and talks to no display.
void EndAtOnceIfDisplayLost();

}  // namespace platform::sdl
