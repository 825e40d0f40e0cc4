#!/usr/bin/env bash
# How the README commands install what is missing (scripts/lib/common.sh) while another process
# holds the package manager's lock, as the system's automatic updates do on a fresh machine: they
# say that they wait, and install once the lock is free; a lock that stays held, or any other
# failure, ends them with apt-get's status. A stand-in apt-get (with sudo and dpkg-query) on the
# PATH plays the package manager.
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
# The lock is held for the first $LOCKED calls; "nosuch" is a package that does not exist. Each
# call is logged with its arguments and the frontend it was given.
cat >"$WORK/bin/apt-get" <<'SH'
#!/usr/bin/env bash
calls=$(($(cat "$APT_STATE/calls" 2>/dev/null || echo 0) + 1))
echo "$calls" >"$APT_STATE/calls"
echo "${DEBIAN_FRONTEND:-} $*" >>"$APT_STATE/log"
if [ "$calls" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)"
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
  exit 100
fi
if [[ " $* " == *" nosuch "* ]]; then
  echo "E: Unable to locate package nosuch"
  exit 100
fi
echo "Setting up $*"
SH
chmod +x "$WORK/bin/"*

# install <locked calls> <wait limit> <shell options> <packages...>: ensure_packages in a shell
# of its own with the options ("-e" stops at the first failing command, as scripts/run does);
# sets OUT, STATUS and CALLS (the stand-in's log).
install() {
  local locked="$1" limit="$2" options="$3"
  shift 3
  rm -rf "$WORK/state" && mkdir "$WORK/state"
  # shellcheck disable=SC2086
  OUT="$(PATH="$WORK/bin:$PATH" APT_STATE="$WORK/state" LOCKED="$locked" VIXO_APT_WAIT="$limit" \
    VIXO_APT_POLL=0.05 bash -u $options -c \
    'source "$1/common.sh"; shift; ensure_packages "$@"; echo "ended with $?"' _ "$LIB" "$@" 2>&1)"
  STATUS=$?
  CALLS="$(cat "$WORK/state/log" 2>/dev/null)"
}

# The lock held for the first three calls: the update waits twice, then both run once each.
for errexit in "+e -o pipefail" "-e -o pipefail" "+e +o pipefail" "-e +o pipefail"; do
  install 3 60 "$errexit" ffmpeg xvfb
  expect_equal "the lock held for a while ($errexit): the calls" \
    "noninteractive update -q
noninteractive update -q
noninteractive update -q
noninteractive update -q
noninteractive install -y -q --no-install-recommends ffmpeg xvfb" "$CALLS"
  expect_equal "the lock held for a while ($errexit): the end" "ended with 0" \
    "$(echo "$OUT" | tail -n 1)"
  [ "$(echo "$OUT" | grep -c "^Waiting for the package manager: another process holds its lock")" -eq 3 ] ||
    fail "the lock held for a while ($errexit): the waits said ($OUT)"
  echo "$OUT" | grep -q "It is held by process 4242" ||
    fail "the lock held for a while ($errexit): apt-get's own words shown ($OUT)"
done

# The lock never freed: the wait ends after its limit, with apt-get's status.
install 1000 1 "+e +o pipefail" ffmpeg
echo "$OUT" | grep -q "The package manager stayed locked by another process for 1 seconds." ||
  fail "the lock never freed: the message ($OUT)"
expect_equal "the lock never freed: the status (set +e)" "ended with 100" "$(echo "$OUT" | tail -n 1)"
install 1000 1 "-e -o pipefail" ffmpeg
[ "$STATUS" -eq 100 ] && ! echo "$OUT" | grep -q "ended with" ||
  fail "the lock never freed (set -e): the shell goes on ($STATUS: $OUT)"

# Another failure is not waited for.
install 0 60 "+e +o pipefail" nosuch
expect_equal "a package that does not exist: the calls" \
  "noninteractive update -q
noninteractive install -y -q --no-install-recommends nosuch" "$CALLS"
expect_equal "a package that does not exist: the status" "ended with 100" \
  "$(echo "$OUT" | tail -n 1)"
echo "$OUT" | grep -q "Waiting" && fail "a package that does not exist: waited ($OUT)"

finish "package install"
