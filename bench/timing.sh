# SPDX-License-Identifier: MIT
# Sourced by the timing scripts (compare.sh, windowless.sh): the work folder,
# the inputs both time, and the clock. Set expand (zembrot_expand), count and
# name (the script's name, for its messages) before sourcing it; the shell is
# left in a new work folder that is removed on exit.

work=$(mktemp -d "${TMPDIR:-/tmp}/zembrot-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

"$expand" --names "$count" > names.txt
# The 3-line script with 6 tokens; the names are /dir/stem.ext with one dot
# and no "$", "&" or "\", so that other tools can expand them alike.
printf 'echo "$4"\r\nmkdir -p "$3/done"\r\ncp "$1" "$3/done/$4.$5.bak"\r\n' > script.bsc

now() { date +%s.%N; }

# One timed run of run_<tool> into a new file; appends the seconds to times.<tool>.
timed() {
    rm -f out.txt # outside the clock: removing a large file takes time too
    start=$(now)
    "run_$1"
    end=$(now)
    echo "$start $end" | awk '{ printf "%.4f\n", $2 - $1 }' >> "times.$1"
}

# The median of the numbers in a file, one a line.
median() {
    sort -n "$1" | awk '{ t[NR] = $1 }
        END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
