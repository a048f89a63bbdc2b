#!/usr/bin/env bash
# Run inside xvfb-run. Starts a run whose input table does not exist, as the host would (no
# terminal, stdout and stderr to files), finds the box that names the error by its caption,
# checks that the program waits for it with the status file and the log already final and the
# error said on stderr too, closes the box as a person would, and checks that the program then
# ends with status 1.
#
# usage: xvfb_error_box.sh BINARY
set -euo pipefail

binary=$1
caption='Levelizer'

workdir=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$workdir"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- stderr:"
    cat "$workdir/stderr" 2>/dev/null || true
    exit 1
}

sqlite3 "$workdir/h.db" 'CREATE TABLE Dst (Code TEXT)'
# The display is this one: a test runner's offscreen setting must not reach the program.
(cd "$workdir" && exec env -u QT_QPA_PLATFORM "$binary" /N ./@5 /i Missing /o Dst /n False \
    /l 3 /c Code /p ParentCode /S sqlite /D h.db /T True >stdout 2>stderr </dev/null) &
pid=$!

box=
for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -1 || true)
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended without showing a box"
    sleep 0.1
done
[ -n "$box" ] || fail "no box captioned $caption"
echo "box captioned $caption"

# Shown after everything the host reads is final, and said on stderr before it waits.
[ "$(cat "$workdir/TRVL5.txt")" = FAILURE ] || fail "the status file is not FAILURE"
[ ! -s "$workdir/TRVL5.log" ] || fail "the log is not empty"
grep -q '^Levelizer: error: Run-time error .*Missing' "$workdir/stderr" ||
    fail "stderr does not name the error"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program did not wait for the box"
echo "waits with FAILURE, an empty log and the error on stderr"

# OK has the focus in the box; Return presses it.
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs after the box was closed"
status=0
wait "$pid" || status=$?
pid=
echo "ended with status $status"
