#include "common/desktop_hints.h"

#include <wx/utils.h>
// After the toolkit's headers: Xlib's macros (None, Status, Bool) would rename their words.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace vixo {
namespace {

// The toolkit's connection to the X server; null on another kind of display.
Display* xDisplay() {
  const wxDisplayInfo info = wxGetDisplayInfo();
  return info.type == wxDisplayX11 ? static_cast<Display*>(info.dpy) : nullptr;
}

// A list property of 32-bit items of the root window; empty when it is not set.
std::vector<long> rootList(Display* display, const char* name, Atom type) {
  std::vector<long> values;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0,
                         4096, False, type, &actual, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands 32-bit items to clients as longs.
    const auto* items = reinterpret_cast<const long*>(data);
    values.assign(items, items + count);
  }
  if (data) XFree(data);
  return values;
}

}  // namespace

std::optional<bool> desktopSupports(const char* hint) {
  Display* display = xDisplay();
  if (!display) return std::nullopt;
  const std::vector<long> atoms = rootList(display, "_NET_SUPPORTED", XA_ATOM);
  const long wanted = static_cast<long>(XInternAtom(display, hint, False));
  return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

std::optional<wxRect> desktopWorkArea() {
  Display* display = xDisplay();
  if (!display) return std::nullopt;
  const std::vector<long> areas = rootList(display, "_NET_WORKAREA", XA_CARDINAL);
  const std::vector<long> current = rootList(display, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
  size_t desktop = current.empty() ? 0 : static_cast<size_t>(std::max(current[0], 0L));
  if (4 * desktop + 4 > areas.size()) desktop = 0;
  if (areas.size() < 4) return std::nullopt;
  const long* a = areas.data() + 4 * desktop;
  if (a[2] <= 0 || a[3] <= 0) return std::nullopt;
  return wxRect(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                static_cast<int>(a[3]));
}

}  // namespace vixo
