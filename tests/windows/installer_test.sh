#!/usr/bin/env bash
# Installs the Windows program with its installer, silently, under wine, into the wine folder
# of the caller (the build's own); runs the README's sample from the installed folder and by
# name through PATH at a command prompt; uninstalls silently; and checks that no file,
# shortcut, registry key or PATH entry of the installation is left, and that PATH is what it
# was before. A second install with /NOPATH leaves PATH alone.
#
#   installer_test.sh levelizer-VERSION-win64.exe
#
# WINEPREFIX and WINEDEBUG are taken from the caller (scripts/test-windows.sh sets them).
set -euo pipefail
installer=$(realpath "$1")
: "${WINEPREFIX:?the wine folder to install into}"
# Wine would copy the Start menu's shortcuts into the desktop's menus of the Linux account
# (~/.local/share/applications), which the test must not touch and which no Windows has.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
work=$(mktemp -d "${TMPDIR:-/tmp}/levelizer-installer-XXXXXX")
trap 'rm -rf "$work"' EXIT

folder="$WINEPREFIX/drive_c/Program Files/Levelizer"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Levelizer"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Levelizer'
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# A registry value as reg.exe prints it, or nothing.
value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
system_path() { value "$environment" Path; }
# Every file, key and value the installation may make, for the before and after pictures:
# the folders it writes to, and every line of the registry that names the program. Wine keeps
# the registry in text files, written out once the wine server has ended (finish); a key's
# line there ends in the time it was last changed, which is left out.
picture() {
    find "$WINEPREFIX/drive_c/Program Files" "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" \
        2>/dev/null | sort
    cat "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | grep -i -B1 levelizer |
        sed 's/^\(\[.*\]\) [0-9]*$/\1/' || true
    system_path
}
finish() { wineserver -w; }

[ ! -e "$folder" ] || fail "the wine folder already holds an installation"
finish
picture >"$work/before"
path_before=$(system_path)

wine "$installer" /S
finish
for file in levelizer.exe levelizer.txt README.txt Uninstall.exe samples/org-chart.db samples/org-chart.sql; do
    [ -f "$folder/$file" ] || fail "the installer put no $file in the folder"
done
for link in "Levelizer manual" "Levelizer README" "Uninstall Levelizer"; do
    [ -f "$menu/$link.lnk" ] || fail "the Start menu holds no $link"
done
[ "$(value "$key" DisplayIcon)" = 'C:\Program Files\Levelizer\levelizer.exe,0' ] ||
    fail "DisplayIcon is '$(value "$key" DisplayIcon)'"
[ "$(value "$key" QuietUninstallString)" = '"C:\Program Files\Levelizer\Uninstall.exe" /S' ] ||
    fail "QuietUninstallString is '$(value "$key" QuietUninstallString)'"
# In the 64-bit view of the registry, where 64-bit programs look.
if wine reg query 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Levelizer' \
    >/dev/null 2>&1; then
    fail "the uninstall key is in the 32-bit view"
fi
[ "$(system_path)" = "$path_before;C:\\Program Files\\Levelizer" ] ||
    fail "PATH is '$(system_path)'"
echo "installed: the folder, 3 Start menu entries, the uninstall key, the folder on PATH"

# The README's sample, in a folder of the user's own: from the installed folder, then by name
# at a command prompt, as the README writes it. cmd does not wait for a GUI program; wineserver
# -w waits until every program has ended.
mkdir -p "$work/runs"
cp "$folder/samples/org-chart.db" "$work/runs/"
switches='/N .\@1 /i OrgUnits /o OrgLevels /n True /l 4 /c Code /p ParentCode /d Name /S sqlite /D org-chart.db /T True'
for how in installed-folder name; do
    rm -f "$work/runs/TRVL1.txt"
    sqlite3 "$work/runs/org-chart.db" 'DELETE FROM OrgLevels'
    if [ "$how" = installed-folder ]; then
        # shellcheck disable=SC2086
        (cd "$work/runs" && wine 'C:\Program Files\Levelizer\levelizer.exe' $switches </dev/null)
    else
        (cd "$work/runs" && wine cmd /c "levelizer $switches" </dev/null)
    fi
    finish
    rows=$(sqlite3 "$work/runs/org-chart.db" 'SELECT count(*) FROM OrgLevels')
    [ "$(cat "$work/runs/TRVL1.txt" 2>/dev/null)" = SUCCESS ] && [ "$rows" = 33 ] ||
        fail "the sample run by $how: status '$(cat "$work/runs/TRVL1.txt" 2>/dev/null)', $rows rows"
    echo "the sample ran by its $how: $rows rows, SUCCESS"
done

wine "$folder/Uninstall.exe" /S
finish
picture >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the uninstaller left the differences above"
echo "uninstalled: no file, shortcut, key or PATH entry left"

# Without PATH: nothing of it is touched, before or after.
wine "$installer" /S /NOPATH
finish
[ -f "$folder/levelizer.exe" ] || fail "the install with /NOPATH installed nothing"
[ "$(system_path)" = "$path_before" ] || fail "/NOPATH changed PATH to '$(system_path)'"
wine "$folder/Uninstall.exe" /S
finish
picture >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "after /NOPATH the uninstaller left the differences above"
echo "with /NOPATH: PATH untouched, uninstalled clean"
