// open() flags that only some systems have, as 0 where they are missing: POSIX closes on exec,
// and Windows translates line ends unless a file is opened binary (a recording must read the same
// on either). And the open of a recording's path, which is UTF-8 on every system.
#pragma once

#include <fcntl.h>

#include <string>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace platform::recording {

// open(path, flags | O_CLOEXEC | O_BINARY, 0644). On Windows the UTF-8 path is opened wide, so
// that any name Windows accepts is the one opened (the narrow calls go through the ANSI code page,
// which turns other letters into '?' or a look-alike); with denyWrite, no other program may open
// the file for writing while it is open, which is Windows' lock on a recording being written.
int OpenPath(const std::string& path, int flags, bool denyWrite = false);

#ifdef _WIN32
// The UTF-8 path as Windows' wide calls take it.
std::wstring WidePath(const std::string& path);
#endif

}  // namespace platform::recording
