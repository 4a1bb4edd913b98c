// The X display as the real-window tests see it from outside the game: its windows found by
// process, their contents captured, their state read, and the close request a window manager sends.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "tests/judge/image.h"

namespace e2e {

// The judge's pictures are the driver's own words (named one by one: Xlib has a Region too).
using judge::Compare;
using judge::Difference;
using judge::DifferencePicture;
using judge::Image;
using judge::Pixel;
using judge::ReadPng;
using judge::Region;
using judge::WritePng;

struct WindowState {
  bool viewable = false;
  int width = 0;
  int height = 0;
};

class XSession {
 public:
  // Connects to $DISPLAY; Ok() is false when that fails.
  XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  bool Ok() const { return display_ != nullptr; }
  Display* Raw() const { return display_; }
  int ScreenWidth() const;
  int ScreenHeight() const;

  // The window titled `title` that belongs to process `pid` or one of its children; none if it has
  // no such window yet.
  std::optional<Window> FindWindow(pid_t pid, const std::string& title);
  // Every pixel of the window's contents, none when it cannot be read (not viewable, or gone).
  std::optional<Image> Capture(Window window);
  // The rectangle `region` of the window's contents alone (window coordinates).
  std::optional<Image> CaptureRegion(Window window, const Region& region);
  std::optional<WindowState> State(Window window);
  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  bool RequestClose(Window window);
  // Makes the server close the connection of the client that owns the window, as a dropped remote
  // session or `xdotool windowkill` does; the display stays up for everyone else.
  bool CutConnection(Window window);
  // Whether a window manager runs (it names itself on the root window).
  bool WindowManagerRuns();
  // Gives the window the keyboard focus unless it has it: keys typed through XTest go to it.
  void Focus(Window window);

 private:
  std::optional<Window> Search(Window under, pid_t pid, const std::string& title, Atom pidAtom);
  std::optional<Image> Grab(Window window, int x, int y, int width, int height);

  Display* display_ = nullptr;
};

}  // namespace e2e
