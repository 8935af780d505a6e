#!/usr/bin/env bash
# Instructions per Adam iteration at dimension 2, counted by callgrind (the
# same count on every run of the same binary, unlike the timings): the
# benchmark's printing and silent Solve beside the plain loop of the same
# arithmetic, and their ratios. Each benchmark function's inclusive count
# is divided by the iterations it ran, which are half its calls to cos (the
# objective calls cos once per coordinate, once per iteration), so the
# count holds each run's fixed costs (the environment switch, the start,
# the vectors) spread over its 10 iterations, as the timings do.
#
#   bench/instructions.sh [build/bench/adamopt_bench]
set -euo pipefail
bench=${1:-build/bench/adamopt_bench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() { # count FILTER FUNCTION: instructions per iteration
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$bench" --benchmark_filter="^$1\$" \
           --benchmark_min_time=0.2 > /dev/null 2>&1
  callgrind_annotate --inclusive=yes --tree=caller "$out/cg" 2>/dev/null | awk -v fn="$2" '
    /< / { c = $0; sub(/.*\(/, "", c); sub(/x\).*/, "", c); gsub(/,/, "", c); pending += c; next }
    /\* / {
      if ($0 ~ /:__cos/) cosines += pending
      if (index($0, "(anonymous namespace)::" fn "(")) { total = $1; gsub(/,/, "", total) }
      pending = 0
    }
    END { printf "%.0f\n", total / (cosines / 2) }'
}
for kind in printing silent; do
  solve=$(count "adamMethodSolve/$kind/2" adamMethodSolve)
  plain=$(count "plainLoop/$kind/2" plainLoop)
  awk -v k="$kind" -v s="$solve" -v p="$plain" \
      'BEGIN { printf "%-8s n = 2: Solve %d, plain loop %d instructions per iteration, ratio %.3f\n", k, s, p, s / p }'
done
