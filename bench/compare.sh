#!/bin/sh
# SPDX-License-Identifier: MIT
# Times the batch run against other tools on the same names, on this machine,
# in paired rounds: in every round each tool runs once, in turn, so that a
# change in the machine's load touches them all alike, and each bar is the
# median of the rounds' ratios. The tools, each writing a new file:
#   zembrot     the engine over the names file (build/bench/zembrot_expand)
#   windowless  the program without a window (zembrot --names-from)
#   cat         cat copying a file as large as our batch: what writing the bytes costs
#   mawk, sed   the same expansion written in mawk and in sed
# Sections: every CPU (all the tools); two CPUs (taskset -c 0,1); names that
# all hold "$", so that every one of them is escaped (and the same names as
# they are, --raw-names); then the peak memory of the program without a
# window over the names and over ten times as many.
#
#   bench/compare.sh [NAMES] [ROUNDS]      (defaults: 1000000, 7)
#
# BUILD_DIR names the build folder holding zembrot and bench/ (default build).
set -eu

count=${1:-1000000}
reps=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
# Made absolute before the script changes into its work folder.
build=$(cd "${BUILD_DIR:-$here/../build}" 2>/dev/null && pwd) || {
    echo "compare.sh: no folder ${BUILD_DIR:-build}; build first" >&2; exit 1; }
expand=$build/bench/zembrot_expand
program=$build/zembrot
peak=$build/bench/zembrot_peak
for tool in "$expand" "$program" "$peak"; do
    [ -x "$tool" ] || { echo "compare.sh: build $tool first" >&2; exit 1; }
done
for tool in mawk sed cat taskset; do
    command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done

name=compare
. "$here/timing.sh"

run_zembrot() { on "$expand" "$names" script.bsc out.txt; }
run_raw() { on "$expand" --raw-names "$names" script.bsc out.txt; }
run_windowless() { on "$program" --script script.bsc --output out.txt --names-from "$names"; }
run_cat() { on cat "$reference" > out.txt; }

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
        }' "$names" > out.txt
}

# One substitution per name writing all three lines; sed adds the last LF.
run_sed() {
    sed -E 's#^(.*)/([^/.]*)\.([^/.]*)$#echo "\2"\nmkdir -p "\1/done"\ncp "&" "\1/done/\2.\3.bak"#' \
        "$names" > out.txt
}

# The same for the program without a window, which first loads Qt's
# libraries (a few milliseconds): shown beside the bars, not held to them.
beside() {
    awk -v what="$1" -v r="$2" 'BEGIN { printf "  %-22s %.2fx (the program, Qt loaded first)\n", what, r }'
}

names=names.txt
reference=reference.txt
run_zembrot
mv out.txt "$reference"
for tool in windowless mawk sed; do
    "run_$tool"
    cmp -s out.txt "$reference" || { echo "compare.sh: $tool wrote other bytes" >&2; exit 1; }
done

section "$count names, 3-line script, every CPU" zembrot windowless cat mawk sed
bar "zembrot/cat" "$(ratio zembrot cat)" 0.9
beside "windowless/cat" "$(ratio windowless cat)"
mawk=$(ratio mawk zembrot)
awk -v m="$mawk" 'BEGIN { printf "  %-22s %.1fx (bar: at least 30) %s\n", "mawk/zembrot", m, (m >= 30 ? "met" : "MISSED") }'

if [ "$(taskset -c 0,1 nproc 2>/dev/null || echo 1)" -ge 2 ]; then
    cpus=0,1
    section "$count names, 3-line script, two CPUs (taskset -c $cpus)" zembrot windowless cat
    bar "zembrot/cat" "$(ratio zembrot cat)" 1.2
    beside "windowless/cat" "$(ratio windowless cat)"
    cpus=
else
    echo "two CPUs: skipped, this machine lets the script use fewer"
fi

# Every name holds "$", which the script's double quotes must escape: cat
# copies the escaped batch, as large as ours.
"$expand" --dollar-names "$count" > dollars.txt
names=dollars.txt
reference=dollars-reference.txt
run_zembrot
mv out.txt "$reference"
section "$count names that all need escaping, every CPU" zembrot cat
bar "zembrot/cat" "$(ratio zembrot cat)" 1.5

# The same names as they are, against cat of that batch.
reference=dollars-raw-reference.txt
run_raw
mv out.txt "$reference"
section "$count names that all hold \"\$\", as they are (--raw-names), every CPU" raw cat
bar "raw/cat" "$(ratio raw cat)" 0.9

# Peak memory: what the program holds at most, the mapped libraries included.
# It must not grow with the list beyond the pieces being read.
echo "peak memory of the program without a window (VmHWM)"
for many in "$count" $((count * 10)); do
    [ "$many" -eq "$count" ] || "$expand" --names "$many" > names.txt
    rm -f out.txt
    kb=$("$peak" "$program" --script script.bsc --output out.txt --names-from names.txt 2>&1 >/dev/null |
        awk '/^peak_kB/ { print $2 }')
    rm -f out.txt
    awk -v n="$many" -v kb="$kb" -v first="$count" 'BEGIN {
        mb = kb / 1024
        if (n == first) printf "  %-10d names %6.1f MB (bar: under 90) %s\n", n, mb, (mb < 90 ? "met" : "MISSED")
        else printf "  %-10d names %6.1f MB\n", n, mb }'
done
