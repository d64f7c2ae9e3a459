#!/bin/sh
# Times the batch run against other tools on the same names, on this machine,
# in one go. The lines it prints, one per tool with its median time:
#   zembrot  our run (build/bench/zembrot_expand: the engine over the names file)
#   cat      cat copying a file as large as our batch: what writing the bytes costs
#   mawk     the same expansion written in mawk
#   sed      the same expansion written in sed
# then the median of each round's ratios against the bars: at most 1.2 times
# cat's time, at least 30 times faster than mawk (bars set for 1,000,000 names).
#
#   bench/compare.sh [NAMES] [REPETITIONS]      (defaults: 1000000, 5)
#
# BENCH_DIR names the folder holding zembrot_expand (default build/bench).
set -eu

count=${1:-1000000}
reps=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
bench=${BENCH_DIR:-$here/../build/bench}
# Made absolute before the script changes into its work folder.
bench=$(cd "$bench" 2>/dev/null && pwd) || { echo "compare.sh: no folder ${BENCH_DIR:-build/bench}; build first" >&2; exit 1; }
expand=$bench/zembrot_expand
[ -x "$expand" ] || { echo "compare.sh: build $expand first" >&2; exit 1; }
for tool in mawk sed cat; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done

name=compare
. "$here/timing.sh"

run_ours() { "$expand" names.txt script.bsc out.txt; }

# The six passes in their order over the script (its lines ending in LF, as
# ours do for POSIX names), for every name. Each pass
# is an index/substr loop: gsub in Debian's mawk 1.3.4 slows down with the
# number of calls (10,000 names take 0.5 s, 1,000,000 far longer than this).
run_mawk() {
    mawk -v scriptfile=script.bsc '
        function pass(t, token, value,    out, at) {
            out = ""
            while ((at = index(t, token)) > 0) {
                out = out substr(t, 1, at - 1) value
                t = substr(t, at + 2)
            }
            return out t
        }
        BEGIN { while ((getline line < scriptfile) > 0) { sub(/\r$/, "", line); script = script line "\n" } }
        {
            full = $0
            dir = full; if (sub(/\/[^\/]*$/, "", dir) == 0) dir = ""
            base = full; sub(/^.*\//, "", base)
            match(base, /^\.*/); lead = RLENGTH; rest = substr(base, lead + 1)
            dot = index(rest, "."); name = dot ? substr(base, 1, lead + dot - 1) : base
            ext = ""; if (match(rest, /\.[^.]*$/)) ext = substr(rest, RSTART + 1)
            t = pass(script, "$1", full); t = pass(t, "$2", ""); t = pass(t, "$3", dir)
            t = pass(t, "$4", name); t = pass(t, "$5", ext)
            printf "%s", pass(t, "$0", "Zembrot Version 1.00 BETA")
        }' names.txt > out.txt
}

# One substitution per name writing all three lines; sed adds the last LF.
run_sed() {
    sed -E 's#^(.*)/([^/.]*)\.([^/.]*)$#echo "\2"\nmkdir -p "\1/done"\ncp "&" "\1/done/\2.\3.bak"#' \
        names.txt > out.txt
}

run_cat() { cat reference.txt > out.txt; }

run_ours
mv out.txt reference.txt
bytes=$(wc -c < reference.txt)
for tool in mawk sed; do
    "run_$tool"
    cmp -s out.txt reference.txt || { echo "compare.sh: $tool wrote other bytes" >&2; exit 1; }
done

# The tools take turns in every round, so a change in the machine's load
# touches them all alike.
tools="ours cat mawk sed"
i=0
while [ "$i" -lt "$reps" ]; do
    for tool in $tools; do timed "$tool"; done
    i=$((i + 1))
done

# Each round's ratios, so that a change of load between rounds cancels out.
paste times.ours times.cat | awk '{ printf "%.4f\n", $1 / $2 }' > ratios.cat
paste times.mawk times.ours | awk '{ printf "%.4f\n", $1 / $2 }' > ratios.mawk

echo "$count names, 3-line script, $bytes bytes of batch, medians of $reps rounds"
printf '%-8s %8.3f s\n' zembrot "$(median times.ours)" cat "$(median times.cat)" \
    mawk "$(median times.mawk)" sed "$(median times.sed)"
awk -v c="$(median ratios.cat)" -v m="$(median ratios.mawk)" 'BEGIN {
    printf "zembrot/cat  %.2fx (bar: at most 1.2) %s\n", c, (c <= 1.2 ? "met" : "MISSED")
    printf "mawk/zembrot %.1fx (bar: at least 30) %s\n", m, (m >= 30 ? "met" : "MISSED")
}'
