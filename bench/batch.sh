#!/bin/sh
# SPDX-License-Identifier: MIT
# Times zembrot-batch, the program without a window and without Qt, start-up
# included, against cat writing the same bytes, in paired rounds (each round
# runs both, in turn; each bar is the median of the rounds' ratios):
#   10,000 names, every CPU            at most 3x cat
#   NAMES names, every CPU             at most 0.9x cat
#   NAMES names, two CPUs (taskset)    at most 1.2x cat
# and prints the window program's own --output run beside them.
#
#   bench/batch.sh [NAMES] [ROUNDS]      (defaults: 1000000, 15)
#
# BUILD_DIR names the build folder holding zembrot-batch, zembrot and bench/
# (default build).
set -eu

count=${1:-1000000}
reps=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD_DIR:-$here/../build}" 2>/dev/null && pwd) || {
    echo "batch.sh: no folder ${BUILD_DIR:-build}; build first" >&2; exit 1; }
expand=$build/bench/zembrot_expand
batch=$build/zembrot-batch
program=$build/zembrot
for tool in "$expand" "$batch" "$program"; do
    [ -x "$tool" ] || { echo "batch.sh: build $tool first" >&2; exit 1; }
done
command -v taskset >/dev/null || { echo "batch.sh: taskset is missing" >&2; exit 1; }

name=batch
. "$here/timing.sh"

run_batch() { on "$batch" --script script.bsc --output out.txt --names-from "$names"; }
run_window() { on "$program" --script script.bsc --output out.txt --names-from "$names"; }
run_cat() { on cat "$reference" > out.txt; }

# The names of a section and the batch both programs must write for them.
prepare() {
    "$expand" --names "$1" > names.txt
    names=names.txt
    reference=reference.txt
    run_batch
    mv out.txt "$reference"
    run_window
    cmp -s out.txt "$reference" || { echo "batch.sh: zembrot wrote other bytes" >&2; exit 1; }
}

prepare 10000
section "10000 names, 3-line script, every CPU" batch window cat
bar "batch/cat" "$(ratio batch cat)" 3
awk -v r="$(ratio window cat)" 'BEGIN { printf "  %-14s %.2fx (zembrot --output, Qt loaded first)\n", "window/cat", r }'

prepare "$count"
section "$count names, 3-line script, every CPU" batch cat
bar "batch/cat" "$(ratio batch cat)" 0.9
if [ "$(taskset -c 0,1 nproc 2>/dev/null || echo 1)" -ge 2 ]; then
    cpus=0,1
    section "$count names, 3-line script, two CPUs (taskset -c $cpus)" batch cat
    bar "batch/cat" "$(ratio batch cat)" 1.2
    cpus=
fi
