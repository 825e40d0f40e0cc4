# Shared by the scripts: installs what is missing and knows the build folders.
# shellcheck shell=bash

VIXO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="${VIXO_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Debian packages that building and running the programs needs (scripts/run): the build tools
# and the libraries the programs link.
VIXO_RUN_PACKAGES=(cmake g++ ninja-build pkg-config uuid-dev libglib2.0-dev libwxgtk3.2-dev)
# FFmpeg for the video sources.
VIXO_RUN_PACKAGES+=(libavformat-dev libavcodec-dev libavutil-dev libswscale-dev)
# cairo for the video painter's drawing into windows; Xlib for what the player asks the X server.
VIXO_RUN_PACKAGES+=(libcairo2-dev libx11-dev)
# The QR code of the online test's address.
VIXO_RUN_PACKAGES+=(libqrcodegencpp-dev)
# The ffmpeg command makes the demo task's clips (scripts/run and the program's own test).
VIXO_RUN_PACKAGES+=(ffmpeg)
# Running without a display: a virtual X server, and python3 to read its screen into a picture.
VIXO_HEADLESS_PACKAGES=(xvfb xauth python3)

# What the tests add (scripts/test): GoogleTest, Google Benchmark with nlohmann's JSON library
# as the benchmarks' reference, and the layout checker.
VIXO_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev clang-format)
# A real FTP server for the upload tests.
VIXO_TEST_PACKAGES+=(python3-pyftpdlib)
# Real HTTP clients for the web server's tests.
VIXO_TEST_PACKAGES+=(curl python3)
# A real browser for the observers' page: headless Chromium driven by Selenium.
VIXO_TEST_PACKAGES+=(chromium chromium-driver python3-selenium)
# A reader that decodes the QR code back.
VIXO_TEST_PACKAGES+=(zbar-tools)
# Windows under a virtual X server and a session bus for the tests.
VIXO_TEST_PACKAGES+=(xvfb xauth dbus x11-utils xdotool)
# Two displays side by side for the players' tests: Xorg with its dummy driver and xrandr.
VIXO_TEST_PACKAGES+=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
# A window manager for the window tests that run on a desktop like an operator's.
VIXO_TEST_PACKAGES+=(openbox)
# A German locale for the set-up scripts' test (its definitions; apt ships its translations).
VIXO_TEST_PACKAGES+=(locales)
# The fuzz targets are built with clang's libFuzzer.
VIXO_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get as root, in the C locale, so that its messages read alike on a system in any language:
# a lock held by another process is recognised by them. While another process holds the package
# manager's lock (on a fresh machine the system's automatic updates often do for the first
# minutes), it says so and tries again every VIXO_APT_POLL seconds (5), for at most
# VIXO_APT_WAIT seconds (600) over all the calls of the shell, so that a whole set-up waits one
# limit; apt-get's own lines about the lock are shown at the first try only. Any other failure
# (no permission, a read-only package database, a package that does not exist) ends it at once
# with apt-get's message. The exit status is apt-get's last.
VIXO_APT_WAITED_US=0  # microseconds this shell has waited for the lock so far

# apt-get's lines as they come, without its lines about the lock when $1 is 1.
_apt_lines() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    if [ "$1" -eq 1 ] && [[ "$line" =~ ^E:\ .*[Ll]ock ]]; then continue; fi
    printf '%s\n' "$line"
  done
}
apt_get() {
  local limit="${VIXO_APT_WAIT:-600}" poll="${VIXO_APT_POLL:-5}" log status
  local last="" now hide=0
  log="$(mktemp)" || return 1
  while :; do
    # apt-get's own status, with or without pipefail, also where the caller stops at the first
    # failing command (set -e).
    {
      as_root env LC_ALL=C LANGUAGE= DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1 |
        tee "$log" | _apt_lines "$hide"
      status=${PIPESTATUS[0]}
    } || true
    [ "$status" -eq 0 ] && break
    grep -q "^E: Could not get lock" "$log" || break
    # The time between this try and the last one is time waited; the clock's decimal point
    # is the locale's.
    now="${EPOCHREALTIME//[!0-9]/}"
    [ -n "$last" ] && VIXO_APT_WAITED_US=$((VIXO_APT_WAITED_US + 10#$now - 10#$last))
    last="$now"
    if [ "$VIXO_APT_WAITED_US" -ge $((limit * 1000000)) ]; then
      echo "The package manager stayed locked by another process for $limit seconds." >&2
      break
    fi
    echo "Waiting for the package manager: another process holds its lock" \
      "($((VIXO_APT_WAITED_US / 1000000)) s so far, at most $limit s) ..."
    hide=1
    sleep "$poll"
  done
  rm -f "$log"
  return "$status"
}

# Installs the packages that are not installed yet; nothing when all are there.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt_get update -q
    apt_get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# configure <build folder> <cmake arguments...>
configure() {
  local dir="$1"; shift
  cmake -S "$VIXO_ROOT" -B "$dir" -G Ninja "$@"
}
