#!/usr/bin/env bash
# Liu's roughness family mapped for gradient descent, momentum and Adam: the
# dimension of each map's trainability border at each roughness d
# (docs/atlas.md, "Liu's roughness family").
#
#   scripts/atlas-roughness.sh ATLAS [SIZE [D...]]
#   scripts/atlas-roughness.sh build/tools/atlas 512x512
#
# For each method and each d (by default the table's twenty), ATLAS maps
# alpha x the start's x on f = x^2 + y^2 + d*(2 - cos(2*pi*x/l) - cos(2*pi*y/l))
# with l = 1 (SIZE pixels, by default 512x512; the default limit 1,000 and
# start), keeps the records in a scratch folder and measures them again with
# `atlas --measure` (the trainability border, the default), and prints a
# line a map: METHOD D DIMENSION ERROR BORDER-PIXELS, and "not steady"
# where the tool says its local slopes do not hold steady. THREADS (the
# environment's) is passed on as --threads, by default 4.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: atlas-roughness.sh ATLAS [SIZE [D...]]" >&2
  exit 2
fi
atlas=$1
size=${2:-512x512}
shift $(($# < 2 ? $# : 2))
roughness=("$@")
if [ ${#roughness[@]} -eq 0 ]; then
  roughness=(0 0.005 0.01 0.0125 0.015 0.02 0.03 0.04 0.05 0.0507 0.06 0.07 0.08 0.085 0.09 0.1 0.12 0.15 0.2 0.3)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
function='x^2 + y^2 + d*(2 - cos(2*pi*x/l) - cos(2*pi*y/l))'
# Each method with its step sizes' window: the border of d = 0 (divergence
# beyond alpha = 1 for gradient descent, 2(1 + mu)/2 = 1.9 for momentum; for
# Adam the bound 1e6 on |f| passed in the first step) well inside it.
for run in "gd alpha:0.1:1.5:log" "momentum alpha:0.1:3:log" "adam alpha:0.1:1000:log"; do
  read -r method axis <<< "$run"
  for d in "${roughness[@]}"; do
    "$atlas" --method "$method" --function "$function" --let "d=$d,l=1" --x "$axis" --y x:-1:1 --size "$size" \
      --threads "${THREADS:-4}" --npy "$work/map.npy" > /dev/null
    measured=$("$atlas" --measure "$work/map.npy")
    line=$(grep '^box-counting dimension' <<< "$measured" |
      sed -E 's/.*boundary: ([0-9.]+) \+- ([0-9.]+).*; ([0-9]+) border pixels.*/\1 \2 \3/')
    steady=$(grep -q 'do not hold steady' <<< "$measured" && echo " not steady" || true)
    echo "$method $d $line$steady"
  done
done
