#!/bin/sh
# SPDX-License-Identifier: MIT
# The program's resident memory before and after a real drop of many names:
# on a virtual display, tools/drag_source drags a URL list of COUNT names over
# the X11 drag-and-drop protocol onto the window, driven by xdotool as a hand
# would drag them. Prints the memory before the drop, once it has settled
# after it, and the most the program held.
#
#   tools/drop_memory.sh [COUNT]      (default: 200000)
#
# Needs Xvfb and xdotool (Debian: xvfb, xdotool). BUILD_DIR names the build
# folder holding zembrot and tools/drag_source (default build).
set -eu

count=${1:-200000}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD_DIR:-$here/../build}" 2>/dev/null && pwd) || {
    echo "drop_memory.sh: no folder ${BUILD_DIR:-build}; build first" >&2; exit 1; }
for tool in "$build/zembrot" "$build/tools/drag_source"; do
    [ -x "$tool" ] || { echo "drop_memory.sh: build $tool first" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "drop_memory.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The program in a folder of its own, placed right of the drag source.
cp "$build/zembrot" "$work/zembrot"
printf '[Default]\nTop=0\nLeft=300\nWidth=400\nHeight=300\n' > "$work/ZEMBROT.INI"

Xvfb -displayfd 3 -screen 0 1024x768x24 3> "$work/display" 2>/dev/null &
pids="$!"
while [ ! -s "$work/display" ]; do sleep 0.05; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

resident() { awk -v f="$2" '$1 == f { print $2 }' "/proc/$1/status"; }
# Waits until the resident memory stays the same for a second.
settle() {
    last=0
    same=0
    while [ "$same" -lt 5 ]; do
        now=$(resident "$1" VmRSS:)
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last=$now
        sleep 0.2
    done
}

"$work/zembrot" 2>/dev/null &
program=$!
pids="$program $pids"
xdotool search --sync --onlyvisible --name '^Zembrot$' >/dev/null
settle "$program"
before=$(resident "$program" VmRSS:)

"$build/tools/drag_source" "$count" > "$work/source.log" 2>/dev/null &
pids="$! $pids"
xdotool search --sync --onlyvisible --name '^Drag source$' >/dev/null

# Press in the source, move in steps onto the window, let go.
xdotool mousemove 100 50 mousedown 1
for x in 120 160 220 300 380 440 480 500; do
    xdotool mousemove "$x" 150
    sleep 0.1
done
sleep 0.3
xdotool mouseup 1
until grep -q '^drop' "$work/source.log"; do sleep 0.1; done
settle "$program"

echo "$count names, $(sed 's/^drop //' "$work/source.log")"
echo "resident before the drop: $before kB"
echo "resident after the drop:  $(resident "$program" VmRSS:) kB"
echo "most held:                $(resident "$program" VmHWM:) kB"
