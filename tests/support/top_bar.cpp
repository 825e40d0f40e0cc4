// Announces on the X server, as a desktop's top bar does through its window manager, a work area
// that leaves the top of the screen to the bar: a window that names itself as the desktop's
// check window, and the root window's _NET_WORKAREA. It stays connected until it is ended, since
// the server forgets what its last client set.
//
// Usage: top_bar <height of the bar in pixels>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const long height = argc == 2 ? std::strtol(argv[1], nullptr, 10) : -1;
  if (height < 0) {
    std::fprintf(stderr, "usage: top_bar <height>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "top_bar: no X server\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const Window check = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
  const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
  const auto set = [display](Window window, Atom name, Atom type, const void* data, int count) {
    XChangeProperty(display, window, name, type, 32, PropModeReplace,
                    static_cast<const unsigned char*>(data), count);
  };
  // Only the work area is announced: windows are placed and made full screen by the program.
  const Atom supported[] = {atom("_NET_SUPPORTING_WM_CHECK"), atom("_NET_WORKAREA"),
                            atom("_NET_CURRENT_DESKTOP"), atom("_NET_NUMBER_OF_DESKTOPS")};
  const long area[] = {0, height, DisplayWidth(display, DefaultScreen(display)),
                       DisplayHeight(display, DefaultScreen(display)) - height};
  const long desktop = 0, desktops = 1;
  set(check, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, &check, 1);
  set(root, atom("_NET_SUPPORTED"), XA_ATOM, supported, 4);
  set(root, atom("_NET_WORKAREA"), XA_CARDINAL, area, 4);
  set(root, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, &desktop, 1);
  set(root, atom("_NET_NUMBER_OF_DESKTOPS"), XA_CARDINAL, &desktops, 1);
  // The check window on the root last: whoever sees it sees the rest.
  set(root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, &check, 1);
  XSync(display, False);
  pause();
  return 0;
}
