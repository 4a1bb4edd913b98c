// The host on Linux and other POSIX systems: the program has its standard streams already.
#include "platform/sdl/host.h"

namespace platform::sdl {

void PrepareHost() {}

}  // namespace platform::sdl
