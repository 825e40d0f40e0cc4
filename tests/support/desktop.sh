#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own, 1920 x 1080 as an operator's screen (or
# the size given, such as 800x600), either with Debian's openbox managing the windows
# ("openbox"), with no window manager at all ("bare"), as the other window tests run, or with no
# window manager but a desktop's top bar of 64 pixels ("topbar": the work area that the desktop
# announces starts 64 pixels below the top of the screen; VIXO_TOP_BAR names the program that
# announces it, tests/support/top_bar.cpp).
# Usage: desktop.sh openbox|bare|topbar [WIDTHxHEIGHT] <program> [arguments...]
#
# The program sees the desktop through DISPLAY, and VIXO_WINDOW_MANAGER tells it which desktop
# it runs on. The window manager (or the top bar) counts as ready once it announces itself on
# the root window (_NET_SUPPORTING_WM_CHECK naming a window that exists); the server and the
# window manager stop when the program ends.
set -uo pipefail

desktop="${1:-}"
shift || true
size=1920x1080
if [[ "${1:-}" =~ ^[0-9]+x[0-9]+$ ]]; then
  size="$1"
  shift
fi
if [ "$desktop" != openbox ] && [ "$desktop" != bare ] && [ "$desktop" != topbar ] ||
   [ $# -eq 0 ]; then
  echo "usage: $0 openbox|bare|topbar [WIDTHxHEIGHT] <program> [arguments...]" >&2
  exit 2
fi
if [ "$desktop" = topbar ] && [ ! -x "${VIXO_TOP_BAR:-}" ]; then
  echo "topbar: VIXO_TOP_BAR names no program" >&2
  exit 2
fi

work="$(mktemp -d)"
cleanup() {
  if [ -n "${manager:-}" ]; then kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null; fi
  if [ -n "${server:-}" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server writes its display number to a pipe once it accepts clients.
exec {numbers}<> <(:)
Xvfb -displayfd "$numbers" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
number=""
read -r -t 20 number <&"$numbers"
if [ -z "$number" ]; then
  echo "The virtual X server did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
export VIXO_WINDOW_MANAGER="$desktop"

if [ "$desktop" != bare ]; then
  if [ "$desktop" = openbox ]; then
    # The configuration Debian ships, whatever the user's own holds; no session manager.
    HOME="$work" openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml \
      >"$work/manager.log" 2>&1 &
  else
    "$VIXO_TOP_BAR" 64 >"$work/manager.log" 2>&1 &
  fi
  manager=$!
  ready=""
  for _ in $(seq 200); do
    check="$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*')"
    if [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME >/dev/null 2>&1; then
      ready=yes
      break
    fi
    if ! kill -0 "$manager" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if [ -z "$ready" ]; then
    echo "$desktop did not start managing the windows:" >&2
    cat "$work/manager.log" >&2
    exit 1
  fi
fi

"$@"
