#!/bin/sh
# SPDX-License-Identifier: MIT
# Times the program without a window, reading the names from standard input,
# against the engine alone (zembrot_expand) on the same names and script, in
# turns, round by round. Prints both medians and the median of the per-round
# ratios; the bar is at most 1.2.
#
#   bench/windowless.sh [NAMES] [ROUNDS]      (defaults: 1000000, 7)
#
# BUILD_DIR names the build folder holding zembrot and bench/ (default build).
set -eu

count=${1:-1000000}
rounds=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD_DIR:-$here/../build}" 2>/dev/null && pwd) || {
    echo "windowless.sh: no folder ${BUILD_DIR:-build}; build first" >&2; exit 1; }
program=$build/zembrot
expand=$build/bench/zembrot_expand
for tool in "$program" "$expand"; do
    [ -x "$tool" ] || { echo "windowless.sh: build $tool first" >&2; exit 1; }
done

name=windowless
. "$here/timing.sh"

run_engine() { "$expand" names.txt script.bsc out.txt; }
run_windowless() { "$program" --script script.bsc --output out.txt --names-from - < names.txt; }

run_engine && mv out.txt reference.txt
run_windowless
cmp -s out.txt reference.txt || { echo "windowless.sh: the two runs wrote other bytes" >&2; exit 1; }

i=0
while [ "$i" -lt "$rounds" ]; do
    timed engine
    timed windowless
    i=$((i + 1))
done
paste times.windowless times.engine | awk '{ printf "%.4f\n", $1 / $2 }' > ratios

echo "$count names from standard input, 3-line script, $(wc -c < reference.txt) bytes of batch, $rounds rounds"
printf 'engine alone %8.3f s (zembrot_expand)\n' "$(median times.engine)"
printf 'windowless   %8.3f s (zembrot --names-from -)\n' "$(median times.windowless)"
printf 'windowless/engine %.2fx (median of the rounds; bar: at most 1.2)\n' "$(median ratios)"
