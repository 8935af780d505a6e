#!/usr/bin/env bash
# Wall time of the multi-start search on one thread and on two, and the
# speed-up between them.
#
#   bench/multistart-speedup.sh [MULTISTART [STARTS [REPEATS]]]
#
# Runs MULTISTART (default build/tools/multistart) with --starts STARTS
# (default 20000) REPEATS times (default 5) for each thread count, alternating
# between the two, and prints the median wall time of each and their ratio.
# It also checks that both print the same bytes. Only reports; judges nothing.
set -euo pipefail
program=${1:-build/tools/multistart}
starts=${2:-20000}
repeats=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() { # seconds THREADS: one run's wall time
  local begin end
  begin=$(date +%s.%N)
  "$program" --starts "$starts" --threads "$1" > "$work/out-$1.txt"
  end=$(date +%s.%N)
  awk -v b="$begin" -v e="$end" 'BEGIN { print e - b }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((i = 0; i < repeats; i++)); do
  seconds 1 >> "$work/t1"
  seconds 2 >> "$work/t2"
done
cmp -s "$work/out-1.txt" "$work/out-2.txt" || { echo "one and two threads print different bytes" >&2; exit 1; }
t1=$(median < "$work/t1")
t2=$(median < "$work/t2")
printf 'multistart --starts %d, median of %d runs: T = 1 %.3f s, T = 2 %.3f s, speed-up %.2f\n' \
       "$starts" "$repeats" "$t1" "$t2" "$(awk -v a="$t1" -v b="$t2" 'BEGIN { print a / b }')"
