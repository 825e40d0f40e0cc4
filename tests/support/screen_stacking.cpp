/*
 * Reads the X server's own view of the top-level windows, each public call through a connection
 * that it opens and closes again by itself. When a window manager announces itself with
 * _NET_SUPPORTING_WM_CHECK on the root, the stacking comes from its _NET_CLIENT_LIST_STACKING.
 * Otherwise it comes from the root's children that carry a class hint. describe turns one client
 * window into a ScreenWindow, and stackPosition and coveringPosition search the resulting
 * bottom-to-top list from its top down.
 */
#include "support/screen_stacking.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace vixo_test {

namespace {

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

// Null when no server can be reached; the deleter never runs on null, so callers test the pointer
// before use.
DisplayPtr openDisplay() { return DisplayPtr(XOpenDisplay(nullptr), &XCloseDisplay); }

// A property of the window that lists windows; empty when it has none.
std::vector<Window> windowList(Display* display, Window window, const char* name) {
  std::vector<Window> out;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for up to 65536 items of type WINDOW; a missing property, or one of another type or
  // format, leaves the list empty.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 65536, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands format-32 items back as longs, the same width as Window, so the buffer can be
    // read as Window values directly.
    const auto* windows = reinterpret_cast<const Window*>(data);
    out.assign(windows, windows + count);
  }
  if (data) XFree(data);
  return out;
}

// The toolkit names its top-level windows; so does every client a window manager manages.
bool isClient(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return true;
}

// The client at or below the window: a window manager's frame holds its client inside.
Window clientAt(Display* display, Window window, int depth = 0) {
  // The window and up to four levels below it are tested for a class hint; windows deeper than
  // that are never searched.
  if (isClient(display, window)) return window;
  if (depth > 3) return None;
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    // XQueryTree lists children from bottom to top, so walking from the end tries the topmost
    // child first, and the first client found stops the loop.
    for (unsigned int i = count; i-- > 0 && found == None;)
      found = clientAt(display, children[i], depth + 1);
    if (children) XFree(children);
  }
  return found;
}

std::string titleOf(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME through XFetchName; for format 8,
  // count is the number of bytes.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), count);
  } else {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) title = name;
    if (name) XFree(name);
  }
  if (data) XFree(data);
  return title;
}

// The window's rectangle on the screen, its border included when `border`.
wxRect screenRect(Display* display, Window window, bool border, bool* popup = nullptr) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  if (popup) *popup = attributes.override_redirect;
  int x = 0, y = 0;
  Window child = None;
  const int b = border ? attributes.border_width : 0;
  // The point (-b, -b) in the window's own coordinates is the outer corner of its border. For
  // example, border 1 on a 100x50 window at (10,10) gives (9,9,102,52).
  XTranslateCoordinates(display, window, DefaultRootWindow(display), -b, -b, &x, &y, &child);
  return {x, y, attributes.width + 2 * b, attributes.height + 2 * b};
}

// The child of the root window that holds the window: the window manager's frame of a client,
// or the client itself where nobody frames it.
Window outermost(Display* display, Window window) {
  for (;;) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    // When the query fails, the window reached so far is taken as the outermost.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
}

ScreenWindow describe(Display* display, Window window) {
  ScreenWindow out;
  out.rect = screenRect(display, window, false, &out.popup);
  // An unreadable or zero-sized window stops here, leaving the title, frame and owner empty.
  if (out.rect.IsEmpty()) return out;
  out.title = titleOf(display, window);
  out.frame = screenRect(display, outermost(display, window), true);
  Window owner = None;
  // The owner comes from WM_TRANSIENT_FOR and is recorded only by its title.
  if (XGetTransientForHint(display, window, &owner) && owner != None)
    out.owner = titleOf(display, owner);
  return out;
}

bool viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

}  // namespace

bool windowManagerRunning() {
  const DisplayPtr display = openDisplay();
  return display &&
         !windowList(display.get(), DefaultRootWindow(display.get()), "_NET_SUPPORTING_WM_CHECK")
              .empty();
}

std::vector<ScreenWindow> stackedWindows() {
  std::vector<ScreenWindow> out;
  const DisplayPtr display = openDisplay();
  if (!display) return out;
  Display* d = display.get();
  const Window root = DefaultRootWindow(d);
  // With a window manager, its list is kept in its own order, dropping only the windows that are
  // not viewable; no class-hint test is applied.
  if (!windowList(d, root, "_NET_SUPPORTING_WM_CHECK").empty()) {
    for (Window client : windowList(d, root, "_NET_CLIENT_LIST_STACKING"))
      if (viewable(d, client)) out.push_back(describe(d, client));
    return out;
  }
  Window parent = None, *children = nullptr;
  unsigned int count = 0;
  Window rootReturn = None;
  if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i)
    if (viewable(d, children[i]) && isClient(d, children[i]))
      out.push_back(describe(d, children[i]));
  if (children) XFree(children);
  return out;
}

ScreenWindow keyWindow() {
  const DisplayPtr display = openDisplay();
  if (!display) return {};
  Display* d = display.get();
  const Window root = DefaultRootWindow(d);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // With PointerRoot focus, keys go to whatever lies under the pointer; child is the root's child
  // holding the pointer, and clientAt looks inside it.
  if (focus == PointerRoot) {
    Window rootReturn = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(d, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask) ||
        child == None)
      return {};
    const Window client = clientAt(d, child);
    return client == None ? ScreenWindow{} : describe(d, client);
  }
  // The focus may rest on a window inside the client: its ancestors lead to the client.
  for (Window w = focus; w != None && w != root;) {
    if (isClient(d, w)) return describe(d, w);
    Window rootReturn = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    // Each step climbs to the parent; a failed query ends with an empty result.
    if (!XQueryTree(d, w, &rootReturn, &parent, &children, &count)) break;
    if (children) XFree(children);
    w = parent;
  }
  return {};
}

int stackPosition(const std::vector<ScreenWindow>& windows, const std::string& title) {
  // Searching from the end finds the topmost match, since the list runs bottom to top. For
  // example, titles {A, B, A} give 2 for A.
  for (size_t i = windows.size(); i-- > 0;)
    if (windows[i].title == title) return static_cast<int>(i);
  return -1;
}

int coveringPosition(const std::vector<ScreenWindow>& windows, const wxRect& rect) {
  for (size_t i = windows.size(); i-- > 0;)
    if (windows[i].rect.Contains(rect)) return static_cast<int>(i);
  return -1;
}

}  // namespace vixo_test
