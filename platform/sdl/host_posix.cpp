// The host on Linux and other POSIX systems: the program has its standard streams already, and the
// signals that end it are noted before SDL's own handler turns them into the quit event.
#include "platform/sdl/host.h"

#include <signal.h>

#include <initializer_list>

namespace platform::sdl {

namespace {

volatile sig_atomic_t endSignal = 0;
// SDL's handler for SIGTERM, which queues the quit event and wakes the wait for events. SIGINT has
// the same one; SIGHUP, which SDL leaves alone, is passed to it as a SIGTERM.
void (*quitHandler)(int) = nullptr;

void NoteEndSignal(int signal) {
  if (endSignal == 0) endSignal = signal;
  if (quitHandler != nullptr) quitHandler(SIGTERM);
}

}  // namespace

std::vector<std::string> PrepareHost(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void EndHost() {}

void WatchEndSignals() {
  struct sigaction sdl {};
  if (sigaction(SIGTERM, nullptr, &sdl) != 0 || (sdl.sa_flags & SA_SIGINFO) != 0 || sdl.sa_handler == SIG_DFL ||
      sdl.sa_handler == SIG_IGN) {
    return;  // SDL was told to keep its hands off signals: the default actions stand
  }
  quitHandler = sdl.sa_handler;
  struct sigaction ours {};
  ours.sa_handler = NoteEndSignal;
  sigemptyset(&ours.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    // A signal that was ignored when the program started (nohup) stays ignored.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaction(signal, &ours, nullptr);
  }
}

int EndRequestCode() { return endSignal == 0 ? 0 : 128 + endSignal; }

}  // namespace platform::sdl
