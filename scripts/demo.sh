#!/usr/bin/env bash
# The demonstration: installs what Levelizer needs, builds it, makes a small SQLite database
# holding an organisation chart (samples/org-chart.sql), balances it to four levels with the
# real binary, and prints the output table, the status file and the log.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${LEVELIZER_BUILD_DIR:-build}"
out=demo-output

bash scripts/install-deps.sh
# The build's own output is kept out of the demonstration unless the build fails.
mkdir -p "$build"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j"$(nproc)" --target levelizer; } >"$build/demo-build.log" 2>&1; then
    cat "$build/demo-build.log"
    exit 1
fi

rm -rf "$out"
mkdir -p "$out"
sqlite3 "$out/org-chart.db" <samples/org-chart.sql

switches=(/N "$out/@42" /i OrgUnits /o OrgLevels /n True /l 4 /c Code /p ParentCode /d Name
          /S sqlite /D "$out/org-chart.db" /T True)
echo "\$ levelizer ${switches[*]}"
status=0
"$build/src/levelizer" "${switches[@]}" || status=$?
echo "exit status $status"
echo
echo "Output table OrgLevels:"
sqlite3 -header -column "$out/org-chart.db" "SELECT * FROM OrgLevels ORDER BY rowid"
echo
echo "Status file $out/TRVL42.txt: $(cat "$out/TRVL42.txt")"
echo "Log file $out/TRVL42.log: $(cat "$out/TRVL42.log")"
exit "$status"
