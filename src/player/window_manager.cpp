#include "player/window_manager.h"

#include "common/desktop_hints.h"

bool fullScreenManaged() {
  // Another kind of display makes full-screen windows itself.
  return vixo::desktopSupports("_NET_WM_STATE_FULLSCREEN").value_or(true);
}
