// A desktop's bar, as GNOME's, XFCE's or LXDE's panel is to the window manager: a dock window
// along one edge of the screen that reserves that edge through _NET_WM_STRUT_PARTIAL (and the
// older _NET_WM_STRUT), so that the window manager keeps other windows out of it and announces
// the rest of the screen as the work area. It stays until it is ended.
//
// Usage: dock_bar top|bottom|left|right <thickness in pixels>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const long thickness = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  const char* edges[] = {"left", "right", "top", "bottom"};
  int edge = -1;
  for (int i = 0; argc == 3 && i < 4; ++i)
    if (std::strcmp(argv[1], edges[i]) == 0) edge = i;
  if (edge < 0 || thickness <= 0) {
    std::fprintf(stderr, "usage: dock_bar top|bottom|left|right <pixels>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "dock_bar: no X server\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
  const int t = static_cast<int>(thickness);
  const int x = edge == 1 ? width - t : 0, y = edge == 3 ? height - t : 0;
  const int w = edge < 2 ? t : width, h = edge < 2 ? height : t;
  // Dark grey, as bars mostly are: clearly apart from a test's pictures in a screenshot.
  const Window bar =
      XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, w, h, 0, 0, 0x303030);
  const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
  const Atom dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
  XChangeProperty(display, bar, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dock), 1);
  // left, right, top, bottom, then the start and end of each edge's stretch.
  long strut[12] = {};
  strut[edge] = thickness;
  const long along = edge < 2 ? height - 1 : width - 1;
  strut[4 + 2 * edge + 1] = along;
  XChangeProperty(display, bar, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 12);
  XChangeProperty(display, bar, atom("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(strut), 4);
  XStoreName(display, bar, "dock bar");
  XClassHint hint{const_cast<char*>("dock_bar"), const_cast<char*>("DockBar")};
  XSetClassHint(display, bar, &hint);
  // Where it asked to be, whatever the window manager would choose.
  XSizeHints* size = XAllocSizeHints();
  size->flags = PPosition | USPosition | PSize | USSize;
  size->x = x;
  size->y = y;
  size->width = w;
  size->height = h;
  XSetWMNormalHints(display, bar, size);
  XFree(size);
  XMapWindow(display, bar);
  XSync(display, False);
  pause();
  return 0;
}
