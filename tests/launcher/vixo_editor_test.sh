#!/usr/bin/env bash
# vixo_editor as an operator starts it: a task named on the command line opens in the editor (its
# name and file in the title); a task file that does not load gives the "Loading problem" box and
# the editor opens with a new, empty task; a debug run; a run stopped and continued by the next
# run; tasks saved under names typed without their extension (one of them dated). The boxes are
# answered by a test script (VIXO_TEST_SCRIPT), which logs what was asked. Needs a display.
#
# vixo_editor_test.sh <vixo_editor> <scripts/lib folder>
set -uo pipefail

EDITOR="$1" LIB="$2"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
# Recent tasks and other settings go to a store of the test's own.
export XDG_CONFIG_HOME="$WORK/config"

# edit <name> <task file> <keys> <last> <script lines...>: starts the editor on the task, waits
# (at most 60 s) until its main window is shown, presses the keys there (none when empty) and
# waits (at most 60 s) until the log has a line with the text <last>, then ends the editor; sets
# TITLE (the window's title) and LOG (what was asked and answered).
edit() {
  local name="$1" task="$2" keys="$3" last="$4"
  shift 4
  { echo "log $WORK/$name.log"; printf '%s\n' "$@"; } >"$WORK/$name.script"
  : >"$WORK/$name.log"
  VIXO_TEST_SCRIPT="$WORK/$name.script" "$EDITOR" edit "$task" >"$WORK/$name.out" 2>&1 &
  local pid=$! window=""
  TITLE=""
  for _ in $(seq 600); do
    # Only a shown window counts: the frame exists, untitled, before its task is loaded.
    window="$(xdotool search --onlyvisible --name "Orlo VIXO Editor" 2>/dev/null | head -n 1)"
    [ -n "$window" ] && TITLE="\"$(xdotool getwindowname "$window")\"" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$TITLE" ] && [ -n "$keys" ]; then
    xdotool windowfocus --sync "$window" key $keys
    for _ in $(seq 600); do
      grep -q "$last" "$WORK/$name.log" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  LOG="$(cat "$WORK/$name.log")"
  [ -n "$TITLE" ] || cat "$WORK/$name.out"
}

# shellcheck source=../../scripts/lib/demo.sh
source "$LIB/demo.sh"
make_demo "$WORK/demo" 0.5 160x90 >/dev/null || { echo "cannot make the demo task"; exit 1; }

edit opens "$WORK/demo/demo.vixo" "" ""
expect_equal "a task named on the command line: the title" \
  '"Demo: bars and fractal (demo.vixo) - Orlo VIXO Editor 2.1 BETA r12218"' "$TITLE"
expect_equal "a task that loads: nothing asked" "" "$LOG"

printf '{"name": "cut' >"$WORK/damaged.vixo"
edit damaged "$WORK/damaged.vixo" "" "" "prompt Loading problem => OK"
expect_equal "a damaged task: the editor opens with a new task" \
  '"Untitled - Orlo VIXO Editor 2.1 BETA r12218"' "$TITLE"
echo "$LOG" | grep -q "Loading problem" || fail "a damaged task: the box ($LOG)"
echo "$LOG" | grep -q "Error while loading task. File corrupted, incompatible with this VIXO version or can't be opened." ||
  fail "a damaged task: the box's text ($LOG)"

# F5 debugs the task: the start-test dialog, the dialog before the first video, its vote; closing
# the vote stops the debug run without a question.
edit debug "$WORK/demo/demo.vixo" F5 DlgVotingDSIS 'dialog PlayStartWndOffline => text 0 Ann; click Start test' \
  'dialog DlgBeforeVideo => key space' 'dialog DlgVotingDSIS => close'
expect_equal "a debug run from the editor: the dialogs in order" \
  "dialog PlayStartWndOffline
dialog DlgBeforeVideo
dialog DlgBeforeVideo
dialog DlgVotingDSIS" "$(echo "$LOG" | cut -f1-2 | tr '\t' ' ')"
# A debug pass writes only its own state files: no result, no state of a real pass.
files="$(find "$WORK/demo" -type f \( -name "result@*" -o -name "state@*" \))"
[ -z "$files" ] || fail "a debug run from the editor: the files of a real pass ($files)"
[ -n "$(find "$WORK/demo" -type f -name "state-debug@*")" ] ||
  fail "a debug run from the editor: the debug pass's state"

# Ctrl+F5 runs the task. A run stopped at its second vote, saving progress, leaves the state of
# its second question; the next run asks about it as play mode does, and "Continue this pass"
# goes on from there to the end of the pass.
START='dialog PlayStartWndOffline => text 0 Ann; click Start test'
BEFORE='dialog DlgBeforeVideo => key space'
computer="$(uname -n)"
rm -rf "$WORK"/demo/demo.vixo.*
states() { (cd "$WORK/demo" && find demo.vixo.* -type f 2>/dev/null | sed -E 's/@[0-9a-f-]{36}@/@<id>@/; s/-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}\./-<time>./' | sort); }
edit stop "$WORK/demo/demo.vixo" ctrl+F5 "Exit saving progress" "$START" "$BEFORE" \
  'dialog DlgVotingDSIS #2 => close' 'dialog DlgVotingDSIS => key 2; click OK' \
  'prompt Test not finished => Exit saving progress'
expect_equal "a run stopped: the state of its second question" \
  "demo.vixo.states/state@$computer@2@" "$(states)"

edit resume "$WORK/demo/demo.vixo" ctrl+F5 "Task finished" \
  'prompt Task opening => Continue this pass' "$BEFORE" \
  'dialog DlgVotingDSIS => key 5; click OK' 'prompt Task finished => OK'
question="$(echo "$LOG" | head -n 1)"
[[ "$question" =~ ^prompt$'\t'Task\ opening$'\t'This\ task\ has\ unfinished\ pass\\nObserver:\ Ann\\nStarted\ at:\ .*\\nCurrent\ progress:\ 25%\\n\\nDo\ you\ want\ to\ continue\ this\ task\?$'\t'Continue\ this\ pass$ ]] ||
  fail "a run continued: the question ($question)"
expect_equal "a run continued: no start dialog, the three questions left" \
  "Task opening$(printf '\nDlgBeforeVideo\nDlgBeforeVideo\nDlgVotingDSIS%.0s' 1 2 3)
Task finished" "$(echo "$LOG" | cut -f2)"
expect_equal "a run continued: its marks, the first from before the stop" "2 5 5 5" \
  "$(python3 -c 'import json,sys,glob
p=json.load(open(glob.glob(sys.argv[1]+".protocols/*")[0]))["protocol"]
print(*[e["data"]["answers"][0] for e in p if e["type"]=="answer"])' "$WORK/demo/demo.vixo")"
expect_equal "a run continued: one pass, finished" \
  "demo.vixo.archives/$computer-Ann-<time>.vixores
demo.vixo.protocols/$computer-Ann-<time>.json
demo.vixo.states/result@<id>@" "$(states)"

# "Save as..." under a name typed without its extension saves the task with it, where the task
# choosers find it; the same name again asks before replacing that file, and "Cancel" asks for a
# name anew.
# A second "Save as...", cancelled, shows when the first has saved.
edit saveas "$WORK/demo/demo.vixo" "ctrl+shift+s ctrl+shift+s" "cancel" \
  "file Save VIXO task #1 => $WORK/demo/ncA" "file Save VIXO task #2 => cancel"
[ -f "$WORK/demo/ncA.vixo" ] && [ ! -e "$WORK/demo/ncA" ] ||
  fail "a name typed without its extension: the file ($(ls "$WORK/demo"))"
cmp -s <(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["files"])' "$WORK/demo/ncA.vixo") \
  <(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["files"])' "$WORK/demo/demo.vixo") ||
  fail "a name typed without its extension: the task saved"
# A dated name has dots but no extension: it gets one too.
edit dated "$WORK/demo/demo.vixo" "ctrl+shift+s ctrl+shift+s" "cancel" \
  "file Save VIXO task #1 => $WORK/demo/study 2026.12.12" "file Save VIXO task #2 => cancel"
[ -f "$WORK/demo/study 2026.12.12.vixo" ] && [ ! -e "$WORK/demo/study 2026.12.12" ] ||
  fail "a dated name: the file ($(ls "$WORK/demo"))"
echo "damaged on purpose" >>"$WORK/demo/ncA.vixo"
edit replace "$WORK/demo/demo.vixo" ctrl+shift+s "cancel" "file Save VIXO task #1 => $WORK/demo/ncA" \
  "prompt Confirm Save As => Cancel" "file Save VIXO task #2 => cancel"
expect_equal "the name again: asked, then the chooser again" \
  "file	Save VIXO task
prompt	Confirm Save As
file	Save VIXO task" "$(echo "$LOG" | cut -f1-2)"
echo "$LOG" | grep -q "A file named “ncA.vixo” already exists. Do you want to replace it?" ||
  fail "the name again: the question ($LOG)"
tail -n 1 "$WORK/demo/ncA.vixo" | grep -q "damaged on purpose" ||
  fail "the name again: the file replaced after \"Cancel\""

finish "editor program"
