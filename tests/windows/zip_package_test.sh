#!/usr/bin/env bash
# Unpacks the Windows zip as a user would and runs the program it holds, under wine, on a copy
# of the sample it holds: the run succeeds and fills the sample's output table.
#
#   zip_package_test.sh levelizer-VERSION-win64.zip
set -euo pipefail
zip=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/levelizer-zip-XXXXXX")
trap 'rm -rf "$work"' EXIT

cd "$work"
cmake -E tar xf "$zip"
folder=$(find . -maxdepth 1 -mindepth 1 -type d | head -1)
for file in levelizer.exe levelizer.txt README.txt samples/org-chart.db samples/org-chart.sql; do
    [ -f "$folder/$file" ] || { echo "the zip holds no $file" >&2; exit 1; }
done
# Texts for Windows' own tools: plain ASCII, every line ending in CR LF.
for file in levelizer.txt README.txt; do
    if LC_ALL=C grep -q -P '[^\x00-\x7F]' "$folder/$file" ||
        [ "$(grep -c $'\r$' "$folder/$file")" != "$(wc -l <"$folder/$file")" ]; then
        echo "$file in the zip is not ASCII text with CR LF line ends" >&2
        exit 1
    fi
done
cp "$folder/samples/org-chart.db" sample.db
status=0
wine "$folder/levelizer.exe" /N ./@1 /i OrgUnits /o OrgLevels /n True /l 4 /c Code \
    /p ParentCode /d Name /S sqlite /D sample.db /T True </dev/null || status=$?
rows=$(sqlite3 sample.db 'SELECT count(*) FROM OrgLevels')
if [ "$status" != 0 ] || [ "$(cat TRVL1.txt)" != SUCCESS ] || [ "$rows" != 33 ]; then
    echo "the zipped program did not run the sample: status $status, $rows rows" >&2
    exit 1
fi
echo "the zipped program ran the sample: $rows rows, SUCCESS"
