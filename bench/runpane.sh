#!/bin/sh
# SPDX-License-Identifier: MIT
# Times a batch that prints a lot as the window's run pane runs it, against
# the same batch file under script(1)'s plain pseudo-terminal, and with its
# output to /dev/null, in turns, round by round:
#   window   pane_window NAMES SCRIPT: Run Process in the shown window, the
#            batch in its pane with the view updating (the whole program's
#            time: its start and the batch's writing too)
#   pane     run_batch --quiet BATCH: the pane's run and filter, no window
#   script   script -qfc 'sh BATCH' /dev/null > /dev/null
#   null     sh BATCH > /dev/null
# The batch: FILES files, each printing LINES lines from a shell loop. Prints
# the medians, the median of the per-round ratios against the bar (the window
# at most 1.2 times script's time), and how long the window kept an event
# waiting while the batch ran (bar: 100 ms). The window is shown on Qt's
# offscreen platform, or on DISPLAY when PANE_DISPLAY=1.
#
#   bench/runpane.sh [FILES] [LINES] [ROUNDS]      (defaults: 1000, 1000, 5)
#
# BENCH_DIR names the folder holding the programs (default build/bench).
set -eu

files=${1:-1000}
lines=${2:-1000}
rounds=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
bench=${BENCH_DIR:-$here/../build/bench}
bench=$(cd "$bench" 2>/dev/null && pwd) || { echo "runpane.sh: no folder ${BENCH_DIR:-build/bench}; build first" >&2; exit 1; }
expand=$bench/zembrot_expand
pane=$bench/run_batch
window=$bench/pane_window
for tool in "$expand" "$pane" "$window"; do
    [ -x "$tool" ] || { echo "runpane.sh: build $tool first" >&2; exit 1; }
done
command -v script >/dev/null || { echo "runpane.sh: script (bsdutils) is missing" >&2; exit 1; }

count=$files
name=runpane
. "$here/timing.sh"

printf 'i=0; while [ $i -lt %s ]; do echo "$4 line $i"; i=$((i+1)); done\r\n' "$lines" > pane.bsc
"$expand" names.txt pane.bsc batch.sh

[ "${PANE_DISPLAY:-0}" = 1 ] || export QT_QPA_PLATFORM=offscreen
run_window() { "$window" names.txt pane.bsc >> waits.window 2>/dev/null; }
run_pane() { "$pane" --quiet batch.sh; }
run_script() { script -qfc 'sh batch.sh' /dev/null > /dev/null; }
run_null() { sh batch.sh > /dev/null; }

# A first run of each, untimed: the same files in the cache for all.
for tool in window pane script null; do "run_$tool"; done
: > waits.window
i=0
while [ "$i" -lt "$rounds" ]; do
    for tool in window pane script null; do timed "$tool"; done
    i=$((i + 1))
done

for tool in window pane null; do
    paste "times.$tool" times.script | awk '{ printf "%.4f\n", $1 / $2 }' > "ratios.$tool"
done

echo "$files files x $lines lines, $(wc -c < batch.sh) bytes of batch, medians of $rounds rounds"
printf '%-8s %8.3f s\n' window "$(median times.window)" pane "$(median times.pane)" \
    script "$(median times.script)" null "$(median times.null)"
awk -v w="$(median ratios.window)" -v p="$(median ratios.pane)" -v n="$(median ratios.null)" 'BEGIN {
    printf "window/script %.2fx (bar: at most 1.2) %s\n", w, (w <= 1.2 ? "met" : "MISSED")
    printf "pane/script   %.2fx (no window)\n", p
    printf "null/script   %.2fx (no terminal at all)\n", n
}'
# Each round's longest wait of an event, from the lines pane_window prints.
awk '{ for (i = 1; i <= NF; i++) if ($i == "most") { v = $(i + 1) + 0; if (v > m) m = v } }
    END { printf "longest wait for an event in the window: %.1f ms (bar: 100 ms) %s\n", m,
          (m <= 100 ? "met" : "MISSED") }' waits.window
