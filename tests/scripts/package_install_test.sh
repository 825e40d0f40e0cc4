#!/usr/bin/env bash
# How the README commands install what is missing (scripts/lib/common.sh) while another process
# holds the package manager's lock, as the system's automatic updates do on a fresh machine: they
# say that they wait, and install once the lock is free, on a system in any language; a lock that
# stays held (one limit for the whole set-up), or any other failure, ends them with apt-get's
# status. A stand-in apt-get (with sudo and dpkg-query) on the PATH plays the package manager; it
# speaks German unless it runs in the C locale, as apt does on a German system.
#
# package_install_test.sh <scripts/lib folder>
set -uo pipefail

LIB="$1"
# shellcheck source=../launcher/checks.sh
source "$(dirname "$0")/../launcher/checks.sh"

mkdir -p "$WORK/bin"
# Nothing is installed.
cat >"$WORK/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
exit 1
SH
cat >"$WORK/bin/sudo" <<'SH'
#!/usr/bin/env bash
exec "$@"
SH
# What the stand-in does at each call is given by FAULT: "lock" holds the lock for the first
# $LOCKED calls (every call when LOCKED is "always"), "update-lock" holds it for the updates
# until $LOCKED seconds after the first call and for every install, "permission" and "read-only"
# fail as apt-get does without the rights to its database. "nosuch" is a package that does not
# exist. Each call is logged with the time, its arguments, its frontend and its locale.
cat >"$WORK/bin/apt-get" <<'SH'
#!/usr/bin/env bash
calls=$(($(cat "$APT_STATE/calls" 2>/dev/null || echo 0) + 1))
echo "$calls" >"$APT_STATE/calls"
now="${EPOCHREALTIME//[!0-9]/}"
[ -f "$APT_STATE/first" ] || echo "$now" >"$APT_STATE/first"
echo "$now" >>"$APT_STATE/times"
echo "${DEBIAN_FRONTEND:-} ${LC_ALL:-} $*" >>"$APT_STATE/log"
held() {
  if [ "${LC_ALL:-}" = C ]; then
    echo "E: Could not get lock $1. It is held by process 4242 (apt-get)"
    echo "E: Unable to acquire the dpkg frontend lock ($1), is another process using it?"
  else
    echo "E: Sperre $1 konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten."
    echo "E: Sperre für dpkg-Oberfläche ($1) konnte nicht erlangt werden. Verwendet ein anderer Prozess diese?"
  fi
  exit 100
}
case "$FAULT" in
  lock)
    if [ "$LOCKED" = always ] || [ "$calls" -le "$LOCKED" ]; then
      held /var/lib/dpkg/lock-frontend
    fi
    ;;
  update-lock)
    if [ "$1" != update ] ||
       [ $((now - $(cat "$APT_STATE/first"))) -lt $((LOCKED * 1000000)) ]; then
      held /var/lib/dpkg/lock-frontend
    fi
    ;;
  permission | read-only)
    reason="13: Permission denied"
    [ "$FAULT" = read-only ] && reason="30: Read-only file system"
    echo "E: Could not open lock file /var/lib/dpkg/lock-frontend - open ($reason)"
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), are you root?"
    exit 100
    ;;
esac
if [[ " $* " == *" nosuch "* ]]; then
  echo "E: Unable to locate package nosuch"
  exit 100
fi
echo "Setting up $*"
SH
chmod +x "$WORK/bin/"*

# install <fault> <locked> <wait limit> <shell options> <packages...>: ensure_packages in a
# shell of its own with the options ("-e" stops at the first failing command, as scripts/run
# does), on a German system; sets OUT, STATUS, CALLS (the stand-in's log, the time left out) and
# TIMES (the microsecond clock of each call).
install() {
  local fault="$1" locked="$2" limit="$3" options="$4"
  shift 4
  rm -rf "$WORK/state" && mkdir "$WORK/state"
  # shellcheck disable=SC2086
  OUT="$(PATH="$WORK/bin:$PATH" APT_STATE="$WORK/state" FAULT="$fault" LOCKED="$locked" \
    VIXO_APT_WAIT="$limit" VIXO_APT_POLL=0.05 LANG=de_DE.UTF-8 LANGUAGE=de:en \
    bash -u $options -c \
    'source "$1/common.sh"; shift; ensure_packages "$@"; echo "ended with $?"' _ "$LIB" "$@" 2>&1)"
  STATUS=$?
  CALLS="$(cat "$WORK/state/log" 2>/dev/null)"
  TIMES="$(cat "$WORK/state/times" 2>/dev/null)"
}

waits() { echo "$OUT" | grep -c "^Waiting for the package manager: another process holds its lock"; }

# The lock held for the first three calls: the update waits three times, then both run once
# each, in the C locale; apt's two lines about the lock are shown at the first try only.
for errexit in "+e -o pipefail" "-e -o pipefail" "+e +o pipefail" "-e +o pipefail"; do
  install lock 3 60 "$errexit" ffmpeg xvfb
  expect_equal "the lock held for a while ($errexit): the calls" \
    "noninteractive C update -q
noninteractive C update -q
noninteractive C update -q
noninteractive C update -q
noninteractive C install -y -q --no-install-recommends ffmpeg xvfb" "$CALLS"
  expect_equal "the lock held for a while ($errexit): the end" "ended with 0" \
    "$(echo "$OUT" | tail -n 1)"
  [ "$(waits)" -eq 3 ] || fail "the lock held for a while ($errexit): the waits said ($OUT)"
  [ "$(echo "$OUT" | grep -c "It is held by process 4242")" -eq 1 ] &&
    [ "$(echo "$OUT" | grep -c "is another process using it?")" -eq 1 ] ||
    fail "the lock held for a while ($errexit): apt-get's own words shown once ($OUT)"
done

# The lock never freed: the wait ends after its limit, with apt-get's status.
install lock always 1 "+e +o pipefail" ffmpeg
echo "$OUT" | grep -q "The package manager stayed locked by another process for 1 seconds." ||
  fail "the lock never freed: the message ($OUT)"
expect_equal "the lock never freed: the status (set +e)" "ended with 100" "$(echo "$OUT" | tail -n 1)"
# Once for the update, once for the install, which tries once more when the limit is spent.
[ "$(echo "$OUT" | grep -c "It is held by process 4242")" -eq 2 ] ||
  fail "the lock never freed: apt-get's own words shown once a call ($OUT)"
install lock always 1 "-e -o pipefail" ffmpeg
[ "$STATUS" -eq 100 ] && ! echo "$OUT" | grep -q "ended with" ||
  fail "the lock never freed (set -e): the shell goes on ($STATUS: $OUT)"
[ "$(echo "$OUT" | grep -c "It is held by process 4242")" -eq 1 ] ||
  fail "the lock never freed (set -e): apt-get's own words shown once ($OUT)"

# The lock held through most of the limit for the update, then for ever for the install: the
# install waits what is left of the one limit, so that the whole set-up ends after about one
# limit (two, before), with apt-get's status.
install update-lock 2 3 "+e +o pipefail" ffmpeg
expect_equal "a lock across update and install: the status" "ended with 100" \
  "$(echo "$OUT" | tail -n 1)"
echo "$CALLS" | grep -q "install" || fail "a lock across update and install: no install ($CALLS)"
span=$(($(echo "$TIMES" | tail -n 1) - $(echo "$TIMES" | head -n 1)))
[ "$span" -lt 4500000 ] ||
  fail "a lock across update and install: waited $((span / 1000)) ms for a limit of 3 s ($OUT)"
echo "$OUT" | grep -q "The package manager stayed locked by another process for 3 seconds." ||
  fail "a lock across update and install: the message ($OUT)"

# Other failures are not waited for: each call ends at once with apt-get's status and its own
# words (a failed update does not stop the install, which may work from the lists there are).
for fault in permission read-only nosuch; do
  package=ffmpeg
  [ "$fault" = nosuch ] && package=nosuch
  install "$fault" 0 60 "+e +o pipefail" "$package"
  expect_equal "$fault: the calls" "noninteractive C update -q
noninteractive C install -y -q --no-install-recommends $package" "$CALLS"
  expect_equal "$fault: the status" "ended with 100" "$(echo "$OUT" | tail -n 1)"
  echo "$OUT" | grep -qE "Waiting|stayed locked" && fail "$fault: waited ($OUT)"
  case "$fault" in
    permission) words="open (13: Permission denied)" ;;
    read-only) words="open (30: Read-only file system)" ;;
    nosuch) words="Unable to locate package nosuch" ;;
  esac
  echo "$OUT" | grep -qF "$words" || fail "$fault: apt-get's words shown ($OUT)"
done

finish "package install"
