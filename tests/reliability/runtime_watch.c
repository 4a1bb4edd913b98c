// A library to preload (LD_PRELOAD) into the game for the reliability checks: every getenv, file
// open and socket call that goes through the dynamic linker is written to standard error with the
// object that made it, so a check can tell the program's own calls from those of SDL and the
// system libraries. Lines look like: "runtime-watch getenv SDL_VIDEODRIVER from /usr/lib/.../libSDL2-2.0.so.0".
// The caller "main" is the program itself.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

static __thread int busy;  // a call of ours from inside a watched call is not watched again

static const char* Caller(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == NULL) return "?";
  // The program itself has no name in the link map; dl_iterate_phdr lists it first.
  struct link_map* map = NULL;
  void* self = dlopen(NULL, RTLD_NOW | RTLD_NOLOAD);
  if (self != NULL && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map != NULL) {
    const ElfW(Addr) base = map->l_addr;
    if ((ElfW(Addr))info.dli_fbase == base || info.dli_fname[0] == '\0') return "main";
  }
  return info.dli_fname;
}

static void Note(const char* call, const char* argument, const void* caller) {
  if (busy) return;
  busy = 1;
  char line[1024];
  const int n = snprintf(line, sizeof line, "runtime-watch %s %s from %s\n", call, argument ? argument : "(null)",
                         Caller(caller));
  if (n > 0) {
    const size_t length = (size_t)n < sizeof line ? (size_t)n : sizeof line - 1;
    ssize_t ignored = write(2, line, length);
    (void)ignored;
  }
  busy = 0;
}

typedef void (*Function)(void);

// The definition this library stands in front of. ISO C has no cast from the object pointer that
// dlsym gives to a function pointer; a copy of its bytes is how POSIX means it to be used.
static Function Next(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  Function function;
  memcpy(&function, &found, sizeof function);
  return function;
}

#define NEXT(name, type) ((type)Next(name))

char* getenv(const char* name) {
  Note("getenv", name, __builtin_return_address(0));
  return NEXT("getenv", char* (*)(const char*))(name);
}

char* secure_getenv(const char* name) {
  Note("getenv", name, __builtin_return_address(0));
  return NEXT("secure_getenv", char* (*)(const char*))(name);
}

static mode_t ModeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  Note("open", path, __builtin_return_address(0));
  return NEXT("open", int (*)(const char*, int, ...))(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  Note("open", path, __builtin_return_address(0));
  return NEXT("open64", int (*)(const char*, int, ...))(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  Note("open", path, __builtin_return_address(0));
  return NEXT("openat", int (*)(int, const char*, int, ...))(dir, path, flags, mode);
}

FILE* fopen(const char* path, const char* how) {
  Note("open", path, __builtin_return_address(0));
  return NEXT("fopen", FILE* (*)(const char*, const char*))(path, how);
}

FILE* fopen64(const char* path, const char* how) {
  Note("open", path, __builtin_return_address(0));
  return NEXT("fopen64", FILE* (*)(const char*, const char*))(path, how);
}

int socket(int domain, int type, int protocol) {
  char argument[64];
  snprintf(argument, sizeof argument, "domain=%d", domain);
  Note("socket", argument, __builtin_return_address(0));
  return NEXT("socket", int (*)(int, int, int))(domain, type, protocol);
}

// glibc declares the address as a transparent union of the address types.
int connect(int fd, __CONST_SOCKADDR_ARG address, socklen_t length) {
  Note("connect", "-", __builtin_return_address(0));
  return NEXT("connect", int (*)(int, __CONST_SOCKADDR_ARG, socklen_t))(fd, address, length);
}
