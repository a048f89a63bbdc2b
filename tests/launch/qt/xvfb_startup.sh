#!/usr/bin/env bash
# Run inside xvfb-run. Starts the program without arguments on the fresh display, finds its
# window and the start-up message by their caption, closes the message with the keyboard as a
# person would, and checks that the program then ends by itself, leaving no file behind.
#
# usage: xvfb_startup.sh BINARY [SCREENSHOT.png]
# With a screenshot file, the message is moved below the window before the picture is taken,
# so that both can be seen whole (for the documentation).
set -euo pipefail

binary=$1
screenshot=${2:-}
caption='Trevolan - Levelizer'

workdir=$(mktemp -d)
output=$(mktemp)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$workdir" "$output"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- program output:"
    cat "$output"
    exit 1
}

# The display is this one: a test runner's offscreen setting must not reach the program.
(cd "$workdir" && exec env -u QT_QPA_PLATFORM "$binary" >"$output" 2>&1) &
pid=$!

windows=()
for _ in $(seq 100); do
    mapfile -t windows < <(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null || true)
    [ "${#windows[@]}" -ge 2 ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window"
    sleep 0.1
done
[ "${#windows[@]}" -eq 2 ] || fail "expected the window and the message, found ${#windows[@]}"

# The larger of the two is the settings window, the other the message over it.
declare -A width height left top
for w in "${windows[@]}"; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    width[$w]=$WIDTH height[$w]=$HEIGHT left[$w]=$X top[$w]=$Y
done
main=${windows[0]} box=${windows[1]}
if [ $((width[$box] * height[$box])) -gt $((width[$main] * height[$main])) ]; then
    main=${windows[1]} box=${windows[0]}
fi
echo "window ${width[$main]}x${height[$main]}"

# xwininfo lists the top-level windows from the top of the stack down.
order=$(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}')
first=
for id in $order; do
    if [ $((id)) -eq "$main" ] || [ $((id)) -eq "$box" ]; then first=$((id)); break; fi
done
[ "$first" = "$box" ] && echo "message above the window" || fail "the message is not above the window"

if [ -n "$screenshot" ]; then
    xdotool windowmove --sync "$box" \
        $((left[$main] + (width[$main] - width[$box]) / 2)) $((top[$main] + height[$main] + 12))
    sleep 0.5
    margin=12
    x0=$((left[$main] - margin)) y0=$((top[$main] - margin))
    w=$((width[$main] + 2 * margin)) h=$((height[$main] + height[$box] + 12 + 2 * margin))
    import -window root -crop "${w}x${h}+${x0}+${y0}" +repage "$screenshot"
    echo "screenshot $screenshot"
fi

# OK has the focus in the message; Return presses it.
xdotool windowfocus --sync "$box"
xdotool key Return

for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program still runs after the message was closed"
status=0
wait "$pid" || status=$?
pid=
echo "ended with status $status"

left_over=$(ls -A "$workdir")
[ -z "$left_over" ] || fail "files left behind: $left_over"
echo "no file left"
