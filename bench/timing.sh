# SPDX-License-Identifier: MIT
# Sourced by the timing scripts (compare.sh, windowless.sh, batch.sh): the work
# folder, the inputs they time, the clock, and the paired rounds with their
# ratios and bars. Set expand (zembrot_expand), count and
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

# Runs a command on the CPUs of the section ($cpus, as taskset takes them), or
# on all of them.
on() { if [ -n "${cpus:-}" ]; then taskset -c "$cpus" "$@"; else "$@"; fi; }

# Runs the tools of a section for $reps rounds, taking turns, so that a change
# in the machine's load touches them all alike, and prints each tool's median
# time; times and ratios stay in files named after the tools. The batch the
# tools write is as large as $reference.
section() {
    title=$1; shift
    rm -f times.*
    i=0
    while [ "$i" -lt "$reps" ]; do
        for tool in "$@"; do timed "$tool"; done
        i=$((i + 1))
    done
    echo "$title: $(wc -c < "$reference") bytes of batch, medians of $reps rounds"
    for tool in "$@"; do printf '  %-10s %8.4f s\n' "$tool" "$(median "times.$tool")"; done
}

# The median of the rounds' ratios of tool a's time to tool b's.
ratio() {
    paste "times.$1" "times.$2" | awk '{ printf "%.4f\n", $1 / $2 }' > ratios
    median ratios
}

# Prints "what Nx (bar: at most B) met" for a ratio against its bar.
bar() {
    awk -v what="$1" -v r="$2" -v most="$3" 'BEGIN {
        printf "  %-22s %.2fx (bar: at most %s) %s\n", what, r, most, (r <= most ? "met" : "MISSED") }'
}
