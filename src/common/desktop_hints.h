// What the desktop's window manager announces on the X server's root window, read through the
// toolkit's own connection to the server. GUI thread only.
#pragma once

#include <wx/gdicmn.h>

#include <optional>

namespace vixo {

// Whether the window manager announces the hint (an atom of _NET_SUPPORTED, such as
// "_NET_WM_STATE_FULLSCREEN"); false where no window manager announces hints, none without an
// X server.
std::optional<bool> desktopSupports(const char* hint);

// The work area of the current desktop that the window manager keeps in force (_NET_WORKAREA),
// in screen pixels; none where none is announced.
std::optional<wxRect> desktopWorkArea();

}  // namespace vixo
