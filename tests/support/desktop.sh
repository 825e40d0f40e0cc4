#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own, 1920 x 1080 as an operator's screen (or
# the size given, such as 800x600), either with Debian's openbox managing the windows
# ("openbox"), with no window manager at all ("bare"), as the other window tests run, or with
# openbox and a desktop's bar that reserves an edge of the screen ("topbar": a dock window of
# VIXO_BAR, "<top|bottom|left|right> <pixels>", "top 64" when unset; VIXO_DOCK_BAR names the
# program that shows it, tests/support/dock_bar.cpp), as GNOME's, XFCE's or LXDE's bar does.
# Usage: desktop.sh openbox|bare|topbar [WIDTHxHEIGHT] <program> [arguments...]
#
# The program sees the desktop through DISPLAY, and VIXO_WINDOW_MANAGER tells it which desktop
# it runs on. The window manager counts as ready once it announces itself on the root window
# (_NET_SUPPORTING_WM_CHECK naming a window that exists) and has taken a window, the bar once the
# window manager has left its edge out of the work area; the server, the window manager and the
# bar stop when the program ends.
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
bar=(${VIXO_BAR:-top 64})
if [ "$desktop" = topbar ]; then
  if [ ! -x "${VIXO_DOCK_BAR:-}" ]; then
    echo "topbar: VIXO_DOCK_BAR names no program" >&2
    exit 2
  fi
  if [ ${#bar[@]} -ne 2 ] || [[ ! "${bar[0]}" =~ ^(top|bottom|left|right)$ ]] ||
     [[ ! "${bar[1]}" =~ ^[0-9]+$ ]]; then
    echo "topbar: VIXO_BAR is not \"<top|bottom|left|right> <pixels>\": ${VIXO_BAR:-}" >&2
    exit 2
  fi
fi

work="$(mktemp -d)"
cleanup() {
  if [ -n "${dock:-}" ]; then kill "$dock" 2>/dev/null; wait "$dock" 2>/dev/null; fi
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

# while_running <pid> <command...>: true once the command succeeds, tried every 50 ms for 20 s
# (or $patience seconds) at most while the process runs.
while_running() {
  local pid="$1"
  shift
  for _ in $(seq $((${patience:-20} * 20))); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
server_answers() { xprop -root -notype _XKB_RULES_NAMES >/dev/null 2>&1; }
manager_announced() {
  local check
  check="$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*')"
  [ -n "$check" ] && xprop -id "$check" -notype _NET_WM_NAME >/dev/null 2>&1
}
work_area_is() { xprop -root -notype _NET_WORKAREA 2>/dev/null | grep -q "= $1\(,\|$\)"; }
managing_windows() { xprop -root -notype _NET_CLIENT_LIST 2>/dev/null | grep -q '0x'; }
managing_none() { ! managing_windows; }
# openbox announces itself before it handles requests, and a window mapped in between is never
# shown: the manager counts as ready once it has taken a window of its own (xmessage's, shown
# afresh until one is taken, 20 s at most), which is then closed again.
manager_takes_windows() {
  local probe
  for _ in $(seq 20); do
    xmessage -geometry +0+0 "ready?" >/dev/null 2>&1 &
    probe=$!
    if patience=1 while_running "$probe" managing_windows; then
      kill "$probe" 2>/dev/null
      wait "$probe" 2>/dev/null
      while_running "$manager" managing_none
      return
    fi
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
    kill -0 "$manager" 2>/dev/null || return 1
  done
  return 1
}

# A client that comes in the first moment after the server has named its display may be turned
# away: the server counts as ready once it answers.
if ! while_running "$server" server_answers; then
  echo "The virtual X server does not answer:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

if [ "$desktop" != bare ]; then
  # The configuration Debian ships, whatever the user's own holds; no session manager. Now and
  # then openbox's one connection is turned away even by a server that answers others ("Failed
  # to open the display"), and openbox ends: it is started again.
  for _ in 1 2 3; do
    HOME="$work" openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml \
      >"$work/manager.log" 2>&1 &
    manager=$!
    while_running "$manager" manager_announced && break
    kill "$manager" 2>/dev/null
    wait "$manager" 2>/dev/null
  done
  if ! kill -0 "$manager" 2>/dev/null || ! manager_takes_windows; then
    echo "$desktop did not start managing the windows:" >&2
    cat "$work/manager.log" >&2
    exit 1
  fi
fi

if [ "$desktop" = topbar ]; then
  width="${size%x*}"
  height="${size#*x}"
  thickness="${bar[1]}"
  case "${bar[0]}" in
    top) area="0, $thickness, $width, $((height - thickness))" ;;
    bottom) area="0, 0, $width, $((height - thickness))" ;;
    left) area="$thickness, 0, $((width - thickness)), $height" ;;
    right) area="0, 0, $((width - thickness)), $height" ;;
  esac
  "$VIXO_DOCK_BAR" "${bar[@]}" >"$work/dock.log" 2>&1 &
  dock=$!
  if ! while_running "$dock" work_area_is "$area"; then
    echo "the window manager did not keep the bar's edge out of the work area ($area):" >&2
    xprop -root _NET_WORKAREA >&2
    cat "$work/dock.log" >&2
    exit 1
  fi
  export VIXO_WORK_AREA="${area//,/}"
fi

"$@"
