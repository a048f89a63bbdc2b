#!/usr/bin/env bash
# The Windows program under wine, for scripts that start a program by its path (such as
# tests/launch/qt/xvfb_startup.sh): LEVELIZER_EXE names it; WINEPREFIX and WINEDEBUG come from
# the caller.
exec wine "${LEVELIZER_EXE:?the path of levelizer.exe}" "$@"
