#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, unpacks it into a temporary root with
# dpkg -x, checks its manual page for troff warnings, and runs the installed binary on a copy
# of the installed sample database: the run must succeed, write one row per unit, and leave
# SUCCESS in the status file and the success message in the log.
#   installed_package_test.sh CPACK CPACK_CONFIG
set -euo pipefail
cpack=$1
config=$2

work=$(mktemp -d /tmp/levelizer-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

if ! "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
fi
debs=("$work"/out/levelizer_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one levelizer_*.deb, got: ${debs[*]}"
deb=${debs[0]}

# The control fields; the dependencies come from the libraries the binary links.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = levelizer ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for library in libc6 libsqlite3 libodbc; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# Debian's own checks of a package, at their default level: an error or a warning fails.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian finds errors or warnings in the package"
fi

root="$work/root"
dpkg -x "$deb" "$root"
for file in usr/bin/levelizer usr/share/man/man1/levelizer.1.gz \
            usr/share/levelizer/org-chart.db usr/share/levelizer/org-chart.sql; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
[ -x "$root/usr/bin/levelizer" ] || fail "/usr/bin/levelizer is not executable"
gzip -dc "$root/usr/share/man/man1/levelizer.1.gz" | grep -q '^\.TH LEVELIZER 1' ||
    fail "the manual page is not levelizer(1)"
# The manual set at 80 columns, as a terminal of that width shows it, without a troff warning
# (a line it cannot adjust, a request it does not know).
command -v man >/dev/null || fail "man is not installed (scripts/install-deps.sh installs man-db)"
warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/levelizer.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has troff warnings at 80 columns: $warnings"
for file in usr/share/doc/levelizer/copyright usr/share/doc/levelizer/changelog.gz; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done

# The installed sample holds the input table with its units and the empty output table.
db="$work/run/org-chart.db"
mkdir -p "$work/run"
cp "$root/usr/share/levelizer/org-chart.db" "$db"
chmod u+w "$db"
count() { sqlite3 "$db" "SELECT COUNT(*) FROM $1"; }
units=$(count OrgUnits)
[ "$units" -gt 0 ] || fail "the sample's input table is empty"
[ "$(count OrgLevels)" -eq 0 ] || fail "the sample's output table is not empty"

# The console form: no display, so nothing waits for a person.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    timeout 60 "$root/usr/bin/levelizer" /N "$work/run/@7" /i OrgUnits /o OrgLevels /n True \
    /l 4 /c Code /p ParentCode /d Name /S sqlite /D "$db" /T True \
    >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "the installed binary exited with $status"; }
[ "$(cat "$work/run/TRVL7.txt")" = SUCCESS ] || fail "status file: $(cat "$work/run/TRVL7.txt")"
[ "$(cat "$work/run/TRVL7.log")" = "Levelizer run was successful" ] ||
    fail "log file: $(cat "$work/run/TRVL7.log")"
# With parents included every unit gets its row.
[ "$(count OrgLevels)" -eq "$units" ] || fail "$(count OrgLevels) rows written for $units units"
# A unit five levels deep: its four ancestors fill the four levels.
row=$(sqlite3 "$db" "SELECT Level_1, Level_2, Level_3, '[' || Child_Prefix || ']'
                     FROM OrgLevels WHERE Code = 'FLT'")
[ "$row" = "CEO|OPS|LOG|[ ]" ] || fail "the row of FLT is '$row'"
echo "package $(basename "$deb"): installed binary wrote $units rows"
