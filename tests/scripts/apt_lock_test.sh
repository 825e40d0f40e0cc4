#!/usr/bin/env bash
# The README commands' install (scripts/lib/common.sh) on a system set up in German, with the
# real apt-get and dpkg, while another process holds the package manager's lock: it says that it
# waits, and once the lock is free it installs. The package is one made here (no network), and
# it is removed again. Needs root; skipped (77) without it or without a German apt.
#
# apt_lock_test.sh <scripts/lib folder>
set -uo pipefail

LIB="$1"
# shellcheck source=../launcher/checks.sh
source "$(dirname "$0")/../launcher/checks.sh"

PACKAGE=vixo-lock-probe
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null || ! command -v python3 >/dev/null; then
  echo "skipped: needs root, apt-get and python3"
  exit 77
fi

holder=""
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; fi
  if dpkg-query -W "$PACKAGE" >/dev/null 2>&1; then dpkg --purge "$PACKAGE" >/dev/null 2>&1; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# A German locale of the test's own; apt ships its translations.
mkdir -p "$WORK/locale"
if ! localedef -i de_DE -f UTF-8 "$WORK/locale/de_DE.UTF-8" 2>"$WORK/localedef.log"; then
  echo "skipped: no German locale can be made here: $(cat "$WORK/localedef.log")"
  exit 77
fi
german=(env -u LC_ALL LOCPATH="$WORK/locale" LANG=de_DE.UTF-8 LANGUAGE=de)

# A package of nothing but its description.
mkdir -p "$WORK/probe/DEBIAN"
cat >"$WORK/probe/DEBIAN/control" <<EOF
Package: $PACKAGE
Version: 1.0
Architecture: all
Maintainer: VIXO tests <tests@vixo.invalid>
Description: installed by the tests of the set-up scripts while a lock was held
EOF
dpkg-deb --root-owner-group --build "$WORK/probe" "$WORK/$PACKAGE.deb" >/dev/null ||
  fail "the package could not be made"

# Holds dpkg's frontend lock as apt-get and dpkg take it (fcntl), until it is ended.
python3 -c '
import fcntl, os, signal, sys
fd = os.open("/var/lib/dpkg/lock-frontend", os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
print("held", flush=True)
signal.pause()
' >"$WORK/holder.out" 2>&1 &
holder=$!
for _ in $(seq 600); do
  grep -q held "$WORK/holder.out" && break
  kill -0 "$holder" 2>/dev/null || break
  sleep 0.1
done
grep -q held "$WORK/holder.out" || { fail "the lock could not be taken: $(cat "$WORK/holder.out")"; finish "apt lock"; }

# apt speaks German here, and says so about the lock.
said="$("${german[@]}" apt-get install -y -q "$WORK/$PACKAGE.deb" 2>&1)"
if ! echo "$said" | grep -q "Sperre"; then
  echo "skipped: apt does not speak German here: $said"
  exit 77
fi

"${german[@]}" VIXO_APT_POLL=0.2 bash -c \
  'source "$1/common.sh"; apt_get install -y -q --no-install-recommends "$2"; echo "ended with $?"' \
  _ "$LIB" "$WORK/$PACKAGE.deb" >"$WORK/install.out" 2>&1 &
installer=$!
waited=""
for _ in $(seq 1200); do
  if grep -q "^Waiting for the package manager" "$WORK/install.out"; then
    waited=yes
    break
  fi
  kill -0 "$installer" 2>/dev/null || break
  sleep 0.1
done
[ -n "$waited" ] || fail "no wait said while the lock was held: $(cat "$WORK/install.out")"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
holder=""
# Ten minutes at most, as the install waits.
for _ in $(seq 6000); do
  kill -0 "$installer" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$installer" 2>/dev/null; then
  kill "$installer"
  fail "the install did not end once the lock was free: $(cat "$WORK/install.out")"
fi
wait "$installer" 2>/dev/null
expect_equal "the install's end" "ended with 0" "$(tail -n 1 "$WORK/install.out")"
dpkg-query -W -f='${Status}' "$PACKAGE" 2>/dev/null | grep -q "install ok installed" ||
  fail "the package is not installed: $(cat "$WORK/install.out")"
finish "apt lock"
