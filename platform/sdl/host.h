// What differs between the systems the SDL backend runs on, outside SDL itself: where the
// program's messages go, and the signals that ask it to end. host_posix.cpp and host_windows.cpp
// are the two sides; the build takes one of them.
#pragma once

#include <string>
#include <vector>

namespace platform::sdl {

// Called first in main: on Windows, a program built without a console finds the console it was
// started from, or gathers what it prints and shows it in a message box when it ends. Returns the
// arguments after the program's name, in UTF-8 (on Windows read wide, whatever the code page).
std::vector<std::string> PrepareHost(int argc, char** argv);

// Called as the program ends by a way that skips atexit (std::_Exit): on Windows, shows what was
// gathered, and gives the console its code page back.
void EndHost();

// Called once SDL handles the window's events. SDL turns SIGINT and SIGTERM into the quit event
// that closing the window sends; so the game still ends from its waits (the recording written to
// its end), SIGHUP ends it the same way, and EndRequestCode tells the two causes apart.
void WatchEndSignals();

// The exit code for the quit event now: 128 + the signal that asked for it, or 0 when it came
// from the window (closed, or the session's end).
int EndRequestCode();

}  // namespace platform::sdl
