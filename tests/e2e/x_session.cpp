// Xlib calls of the real-window tests. X errors (a window that went away, or is unmapped while it
// is read) are expected here: they are caught by a handler and turn into empty results.
#include "tests/e2e/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <bit>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// Finds, captures, focuses and closes the windows of another process over an Xlib connection.
// Calls that can meet a vanished window run through Checked, which compares this error count
// before and after them; the methods turn a failure into an empty optional or false. FindWindow
// walks the window tree through Search, while Capture and CaptureRegion both read pixels through
// Grab. The count is shared by the whole process and grows only once a constructor has installed
// CountError.
int errors = 0;

// Replaces Xlib's default handler, which would end the process on such an error. Xlib ignores the
// returned value.
int CountError(Display*, XErrorEvent*) {
  ++errors;
  return 0;
}

// Whether `candidate` is `root` or runs under it: a game started through a wrapper that forks
// (strace -f) names its own process in its window.
bool ProcessUnder(pid_t candidate, pid_t root) {
  // Looks at no more than eight processes, `candidate` included, and stops at pid 1 or below.
  for (int depth = 0; depth < 8 && candidate > 1; ++depth) {
    if (candidate == root) return true;
    std::ifstream stat("/proc/" + std::to_string(candidate) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');  // the command name may hold spaces and brackets
    if (close == std::string::npos) return false;
    // After the bracket come the state letter and the parent's pid: "42 (a b) S 17" yields S and
    // 17.
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (!(rest >> state >> parent)) return false;
    candidate = parent;
  }
  return false;
}

// Runs `call`, then waits for the server's answer; true when it raised no X error.
template <typename Call>
bool Checked(Display* display, Call call) {
  // Brings in the errors of earlier requests first, so that they are not charged to this call.
  XSync(display, False);
  const int before = errors;
  call();
  // Requests without a reply report their errors later; this wait makes them arrive before the
  // count is compared.
  XSync(display, False);
  return errors == before;
}

std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no lowest set bit, so the shift would be as wide as the type and the
  // division below would have no valid divisor.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = mask >> shift;
  // Stretches the channel to 0..255: with mask 0xF800 the shift is 11 and `top` is 31, so 31
  // becomes 255 and 16 becomes 131.
  return static_cast<std::uint8_t>(value * 255 / top);
}

}  // namespace

XSession::XSession() {
  // A null name makes Xlib use the DISPLAY variable. The other methods hand display_ to Xlib
  // unchecked, so they need a connection that opened.
  display_ = XOpenDisplay(nullptr);
  if (display_ != nullptr) XSetErrorHandler(CountError);
}

XSession::~XSession() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

int XSession::ScreenWidth() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XSession::ScreenHeight() const { return DisplayHeight(display_, DefaultScreen(display_)); }

std::optional<Window> XSession::FindWindow(pid_t pid, const std::string& title) {
  const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
  return Search(DefaultRootWindow(display_), pid, title, pidAtom);
}

// Goes depth first and stops at the first match; `under` itself is not tested. A child that
// vanishes during the walk counts as no match, and its siblings are still searched.
std::optional<Window> XSession::Search(Window under, pid_t pid, const std::string& title, Atom pidAtom) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!Checked(display_, [&] { XQueryTree(display_, under, &root, &parent, &children, &count); })) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    const Window child = children[i];
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool ours = false;
    if (Checked(display_,
                [&] {
                  XGetWindowProperty(display_, child, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                     &data);
                }) &&
        data != nullptr && items == 1 && format == 32) {
      // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast to
      // unsigned long.
      ours = ProcessUnder(static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)), pid);
    }
    if (data != nullptr) XFree(data);
    if (ours) {
      char* name = nullptr;
      if (Checked(display_, [&] { XFetchName(display_, child, &name); }) && name != nullptr) {
        // The title must match exactly. A window of the right process with another title is still
        // searched for children below.
        if (title == name) found = child;
        XFree(name);
      }
    }
    if (!found) found = Search(child, pid, title, pidAtom);
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::optional<WindowState> XSession::State(Window window) {
  XWindowAttributes attributes{};
  if (!Checked(display_, [&] { XGetWindowAttributes(display_, window, &attributes); })) return std::nullopt;
  return WindowState{attributes.map_state == IsViewable, attributes.width, attributes.height};
}

std::optional<Image> XSession::Capture(Window window) {
  const auto state = State(window);
  // XGetImage raises an error for a window that is not viewable, so such a window is turned away
  // before the read.
  if (!state || !state->viewable) return std::nullopt;
  return Grab(window, 0, 0, state->width, state->height);
}

std::optional<Image> XSession::CaptureRegion(Window window, const Region& region) {
  // Both corners belong to the region, hence the + 1: x1 = 10 and x2 = 19 make 10 columns.
  return Grab(window, region.x1, region.y1, region.x2 - region.x1 + 1, region.y2 - region.y1 + 1);
}

std::optional<Image> XSession::Grab(Window window, int x, int y, int width, int height) {
  XImage* image = nullptr;
  // A rectangle that reaches outside the window, for instance because it shrank after State,
  // raises an X error and ends here as nullopt.
  if (!Checked(display_,
               [&] {
                 image = XGetImage(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                   AllPlanes, ZPixmap);
               }) ||
      image == nullptr) {
    if (image != nullptr) XDestroyImage(image);
    return std::nullopt;
  }
  Image result(width, height);
  // The byte order and all three masks must match before bytes are copied directly; any other
  // layout takes the slower path through XGetPixel and Channel.
  const bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                    image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int row = 0; row < height; ++row) {
    // Rows are bytes_per_line apart, which can be more than the width needs because of padding.
    const auto* line =
        reinterpret_cast<const std::uint8_t*>(image->data) + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
    Pixel* out = &result.At(0, row);
    if (bgrx) {  // the usual 24-bit visual: blue, green, red and a spare byte
      for (int column = 0; column < width; ++column, line += 4) out[column] = Pixel{line[2], line[1], line[0]};
      continue;
    }
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      out[column] =
          Pixel{Channel(pixel, image->red_mask), Channel(pixel, image->green_mask), Channel(pixel, image->blue_mask)};
    }
  }
  XDestroyImage(image);
  return result;
}

bool XSession::WindowManagerRuns() {
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = Checked(display_, [&] {
    XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                       &after, &data);
  });
  // A property of another type comes back with no items, so the count also confirms that it is of
  // type XA_WINDOW.
  const bool runs = read && data != nullptr && items == 1;
  if (data != nullptr) XFree(data);
  return runs;
}

void XSession::Focus(Window window) {
  Window focused = 0;
  int revert = 0;
  XGetInputFocus(display_, &focused, &revert);
  if (focused == window) return;
  // Focusing a window that is not viewable raises an X error; Checked absorbs it, and the caller
  // is not told.
  Checked(display_, [&] { XSetInputFocus(display_, window, RevertToParent, CurrentTime); });
}

// Asks the program to close its window, which it may do in its own time or ignore; true means only
// that sending raised no error.
bool XSession::RequestClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  return Checked(display_, [&] { XSendEvent(display_, window, False, NoEventMask, &event); });
}

// Unlike RequestClose, this has the server drop the connection of the client that made the window,
// without asking that client.
bool XSession::CutConnection(Window window) {
  return Checked(display_, [&] { XKillClient(display_, window); });
}

}  // namespace e2e
