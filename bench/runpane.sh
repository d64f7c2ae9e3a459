#!/bin/sh
# Times a batch that prints a lot as the run pane runs it (build/bench/run_batch:
# the batch under its own terminal, its output through the pane's filter)
# against the same batch file under script(1)'s plain pseudo-terminal, and
# with its output to /dev/null, in turns, round by round:
#   pane     run_batch --quiet BATCH
#   script   script -qfc 'sh BATCH' /dev/null > /dev/null
#   null     sh BATCH > /dev/null
# The batch: FILES files, each printing LINES lines from a shell loop. Prints
# the medians and the median of the per-round ratios against the bars: the
# pane at most 1.2 times script's time, and at most 1.5 times /dev/null's.
#
#   bench/runpane.sh [FILES] [LINES] [ROUNDS]      (defaults: 1000, 1000, 5)
#
# BENCH_DIR names the folder holding run_batch and zembrot_expand (default build/bench).
set -eu

files=${1:-1000}
lines=${2:-1000}
rounds=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
bench=${BENCH_DIR:-$here/../build/bench}
bench=$(cd "$bench" 2>/dev/null && pwd) || { echo "runpane.sh: no folder ${BENCH_DIR:-build/bench}; build first" >&2; exit 1; }
expand=$bench/zembrot_expand
pane=$bench/run_batch
for tool in "$expand" "$pane"; do
    [ -x "$tool" ] || { echo "runpane.sh: build $tool first" >&2; exit 1; }
done
command -v script >/dev/null || { echo "runpane.sh: script (bsdutils) is missing" >&2; exit 1; }

count=$files
name=runpane
. "$here/timing.sh"

printf 'i=0; while [ $i -lt %s ]; do echo "$4 line $i"; i=$((i+1)); done\r\n' "$lines" > pane.bsc
"$expand" names.txt pane.bsc batch.sh

run_pane() { "$pane" --quiet batch.sh; }
run_script() { script -qfc 'sh batch.sh' /dev/null > /dev/null; }
run_null() { sh batch.sh > /dev/null; }

# A first run of each, untimed: the same files in the cache for all.
for tool in pane script null; do "run_$tool"; done
i=0
while [ "$i" -lt "$rounds" ]; do
    for tool in pane script null; do timed "$tool"; done
    i=$((i + 1))
done

paste times.pane times.script | awk '{ printf "%.4f\n", $1 / $2 }' > ratios.script
paste times.pane times.null | awk '{ printf "%.4f\n", $1 / $2 }' > ratios.null

echo "$files files x $lines lines, $(wc -c < batch.sh) bytes of batch, medians of $rounds rounds"
printf '%-8s %8.3f s\n' pane "$(median times.pane)" script "$(median times.script)" \
    null "$(median times.null)"
awk -v s="$(median ratios.script)" -v n="$(median ratios.null)" 'BEGIN {
    printf "pane/script %.2fx (bar: at most 1.2) %s\n", s, (s <= 1.2 ? "met" : "MISSED")
    printf "pane/null   %.2fx (bar: at most 1.5) %s\n", n, (n <= 1.5 ? "met" : "MISSED")
}'
