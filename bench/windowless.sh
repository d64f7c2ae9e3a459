#!/bin/sh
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

work=$(mktemp -d "${TMPDIR:-/tmp}/zembrot-windowless.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

"$expand" --names "$count" > names.txt
printf 'echo "$4"\r\nmkdir -p "$3/done"\r\ncp "$1" "$3/done/$4.$5.bak"\r\n' > script.bsc

run_engine() { "$expand" names.txt script.bsc out.txt; }
run_windowless() { "$program" --script script.bsc --output out.txt --names-from - < names.txt; }

now() { date +%s.%N; }
# One timed run into a file removed before the clock starts; prints seconds.
timed() {
    rm -f out.txt
    start=$(now)
    "run_$1"
    end=$(now)
    echo "$start $end" | awk '{ printf "%.4f\n", $2 - $1 }'
}
median() { sort -n | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

run_engine && mv out.txt reference.txt
run_windowless
cmp -s out.txt reference.txt || { echo "windowless.sh: the two runs wrote other bytes" >&2; exit 1; }

i=0
while [ "$i" -lt "$rounds" ]; do
    e=$(timed engine)
    w=$(timed windowless)
    echo "$e" >> times.engine
    echo "$w" >> times.windowless
    echo "$e $w" | awk '{ printf "%.4f\n", $2 / $1 }' >> ratios
    i=$((i + 1))
done

echo "$count names from standard input, 3-line script, $(wc -c < reference.txt) bytes of batch, $rounds rounds"
printf 'engine alone %8.3f s (zembrot_expand)\n' "$(median < times.engine)"
printf 'windowless   %8.3f s (zembrot --names-from -)\n' "$(median < times.windowless)"
printf 'windowless/engine %.2fx (median of the rounds; bar: at most 1.2)\n' "$(median < ratios)"
