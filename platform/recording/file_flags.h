// open() flags that only some systems have, as 0 where they are missing: POSIX closes on exec,
// and Windows translates line ends unless a file is opened binary (a recording must read the same
// on either).
#pragma once

#include <fcntl.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif
