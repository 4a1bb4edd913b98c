// korvanel-close-window WINDOW: asks an X window to close as a window manager's close button does
// (a WM_DELETE_WINDOW message), so that a real-window run can be ended the way a player ends it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: korvanel-close-window WINDOW-ID\n", stderr);
    return 64;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fputs("korvanel-close-window: no X display\n", stderr);
    return 1;
  }
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return sent != 0 ? 0 : 1;
}
