#!/usr/bin/env bash
# Runs the demonstration's balancing with the Linux program and with the Windows program under
# wine, each on its own fresh copy of the sample database, and checks that both give the same
# exit status, the same bytes on stdout and stderr, the same status file and log, and the same
# output table. A second run carries non-ASCII text in a table name and in the status folder,
# which reaches the Windows program only through its real (UTF-16) command line and the wide
# file calls.
#
#   demo_matches_linux.sh LINUX_LEVELIZER WINDOWS_LEVELIZER_EXE
#
# WINEPREFIX and WINEDEBUG are taken from the caller (scripts/test-windows.sh sets them).
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/levelizer-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Wine reads the Linux command line as UTF-8 only in a UTF-8 locale.
export LC_ALL=C.UTF-8

# run NAME PROGRAM... : one run in $work/NAME on a fresh sample, its outcome in files there.
run() {
    local name=$1 folder=$2 table=$3
    shift 3
    local dir=$work/$name
    mkdir -p "$dir/$folder"
    sqlite3 "$dir/org-chart.db" <"$here/samples/org-chart.sql"
    if [ "$table" != OrgLevels ]; then
        # The same columns with the same declared types under the other name.
        local create
        create=$(sqlite3 "$dir/org-chart.db" "SELECT sql FROM sqlite_master WHERE name = 'OrgLevels'")
        sqlite3 "$dir/org-chart.db" "${create/OrgLevels/\"$table\"}"
    fi
    local status=0
    (cd "$dir" && "$@" /N "./$folder/@42" /i OrgUnits /o "$table" /n True /l 4 /c Code \
        /p ParentCode /d Name /S sqlite /D org-chart.db /T True \
        >"$dir/stdout" 2>"$dir/stderr" </dev/null) || status=$?
    echo "$status" >"$dir/exit-status"
    sqlite3 -header "$dir/org-chart.db" "SELECT * FROM \"$table\" ORDER BY rowid" >"$dir/table"
    rm "$dir/org-chart.db"
}

failed=0
for case in "demo-output OrgLevels" "Läufe Ebenenä"; do
    read -r folder table <<<"$case"
    run "linux-$folder" "$folder" "$table" "$linux"
    run "windows-$folder" "$folder" "$table" wine "$windows"
    if [ "$(cat "$work/linux-$folder/exit-status")" != 0 ] ||
        [ "$(cat "$work/linux-$folder/$folder/TRVL42.txt")" != SUCCESS ]; then
        echo "the Linux run into $table did not succeed" >&2
        failed=1
    fi
    if ! diff -r "$work/linux-$folder" "$work/windows-$folder" >&2; then
        echo "the Windows run into $table differs from the Linux run (above)" >&2
        failed=1
    else
        echo "the Windows run into $table matches the Linux run:" \
            "$(wc -l <"$work/linux-$folder/table") lines of the table, status, log, streams"
    fi
done
exit "$failed"
