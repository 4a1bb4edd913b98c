// What differs between the systems the SDL backend runs on, outside SDL itself: where the
// program's messages go. host_posix.cpp and host_windows.cpp are the two sides; the build takes
// one of them.
#pragma once

namespace platform::sdl {

// Called first in main: on Windows, a program built without a console finds the console it was
// started from, or gathers what it prints and shows it in a message box when it ends.
void PrepareHost();

}  // namespace platform::sdl
