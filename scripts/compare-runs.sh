#!/usr/bin/env bash
# The runs that docs/compare.png shows: every method of explore's catalogue
# (explore --list methods) from one start (the first getSample after
# srand(100) in each box) on the elliptic bowl with alpha 0.4 and on
# Rosenbrock's valley with alpha 0.001, other parameters at their defaults.
# Prints every point as "PROBLEM METHOD ITERATION X Y F", each run's colour,
# line style, stop reason and iterations as "PROBLEM METHOD colour:
# #RRGGBB", "PROBLEM METHOD dash: DASH GAP" (nothing after "dash:" for a
# solid line), "PROBLEM METHOD stop reason: ..." and "PROBLEM METHOD
# iterations: N", for scripts/plot-compare.sh. The methods, their colours
# and line styles are the catalogue's (explore --list catalogue).
#
#   scripts/compare-runs.sh build/tools/explore | scripts/plot-compare.sh compare.png
#
# EXPLORE may be a command with words before it (an emulator). COMPARE_LIMIT,
# if set, is each run's iteration limit (explore's default is 100000).
set -euo pipefail
limit=()
[ -z "${COMPARE_LIMIT:-}" ] || limit=(--limit "$COMPARE_LIMIT")
if [ $# -lt 1 ]; then
  echo "usage: scripts/compare-runs.sh EXPLORE" >&2
  exit 2
fi
# One line per method, "NAME COLOUR DASH GAP", from the catalogue's JSON,
# whose method rows begin {"name":...,"label":...,"colour":...,"dash":...}.
methods=$("$@" --list catalogue |
          grep -o '{"name":"[^"]*","label":"[^"]*","colour":"#[0-9a-f]*","dash":"[^"]*"' |
          sed 's/^{"name":"\([^"]*\)","label":"[^"]*","colour":"\([^"]*\)","dash":"\([^"]*\)"$/\1 \2 \3/')
for landscape in "elliptic 0.4" "rosenbrock 0.001"; do
  read -r problem alpha <<< "$landscape"
  while read -r method colour dash; do
    echo "$problem $method colour: $colour"
    echo "$problem $method dash: $dash"
    "$@" --problem "$problem" --method "$method" --alpha "$alpha" "${limit[@]}" --quiet --path /dev/stdout 2>&1 |
      sed "s/^/$problem $method /"
  done <<< "$methods"
done
