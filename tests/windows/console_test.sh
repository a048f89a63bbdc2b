#!/usr/bin/env bash
# The Windows program at a console: under wine started from a terminal, the program gets
# wine's console, as it gets its parent's console on Windows. Its progress line and summary
# must reach it, and the test of what counts as a console must find one (a console handle is
# one that msvcrt reports as 64, not 1).
#   console_test.sh LEVELIZER_EXE TESTS_PLATFORM_EXE
set -euo pipefail
exe=$1
platform_tests=$2
work=$(mktemp -d /tmp/levelizer-console-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# What the console showed, as text: its cursor moves to the right as blanks, every other
# escape sequence left out.
screen_text() {
    perl -pe 's/\e\[(\d+)C/" " x $1/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\e\][^\a]*\a//g' "$1" |
        tr -d '\r'
}
# `script` gives the command a terminal of its own, from which wine makes the console.
on_console() {
    local typescript=$1
    shift
    timeout 120 script -qec "$*" "$typescript" >/dev/null 2>&1
}

sqlite3 "$work/h.db" "CREATE TABLE Src (Code VARCHAR(10), ParentCode VARCHAR(10));
    INSERT INTO Src VALUES ('A', NULL), ('B', 'A'), ('C', 'B'), ('D', 'X');
    CREATE TABLE Dst (Code VARCHAR(10), ParentCode VARCHAR(10), Level_1 VARCHAR(10),
        Prefix_1 CHAR(1), Level_2 VARCHAR(10), Prefix_2 CHAR(1), Child_Prefix CHAR(1));"
cd "$work"
status=0
on_console "$work/run.typescript" wine "$exe" /N ./@1 /i Src /o Dst /n True /l 3 /c Code \
    /p ParentCode /S sqlite /D h.db /T True || status=$?
[ "$status" -eq 0 ] || fail "the run exited with $status: $(screen_text "$work/run.typescript")"
[ "$(cat TRVL1.txt)" = SUCCESS ] || fail "status file: $(cat TRVL1.txt)"
shown=$(screen_text "$work/run.typescript")
for part in "Levelizer: connecting to the database" "Levelizer: writing rows" \
            "Levelizer: 4 records read, 4 rows written"; do
    [[ "$shown" == *"$part"* ]] || fail "the console did not show '$part': $shown"
done

on_console "$work/platform.typescript" \
    "wine '$platform_tests' --gtest_filter='Terminal.*' >'$work/platform.txt' 2>&1" ||
    fail "the console test failed: $(cat "$work/platform.txt")"
grep -q '^\[  PASSED  \] 1 test' "$work/platform.txt" && ! grep -q SKIPPED "$work/platform.txt" ||
    fail "the console test did not run on a console: $(cat "$work/platform.txt")"
echo "the progress, the summary and the console test reached wine's console"
