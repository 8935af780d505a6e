#!/usr/bin/env bash
# Plots VALUE against ITER from adamopt's progress lines.
#
#   adamopt | scripts/plot-convergence.sh convergence.png
#
# Reads the progress lines ("ADAM. ITER=... VALUE=...") on standard input,
# ignores any other line, and writes a PNG to the given path with gnuplot
# (Debian: gnuplot-nox). The GNUPLOT variable names another gnuplot command.
set -euo pipefail

usage="usage: scripts/plot-convergence.sh OUTPUT.png < progress-lines"
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "$usage" >&2
  exit 2
fi
output=$1
gnuplot=${GNUPLOT:-gnuplot}

data=$(mktemp)
plot=$(mktemp)
trap 'rm -f "$data" "$plot"' EXIT
# "ADAM. ITER=  12 VALUE=  -0.75" -> "12 -0.75"
sed -n -E 's/^ADAM\. ITER= *([0-9]+) VALUE= *([^ ]+)$/\1 \2/p' > "$data"
if [ ! -s "$data" ]; then
  echo "plot-convergence: no progress line (ADAM. ITER=... VALUE=...) on standard input" >&2
  exit 1
fi
if ! command -v "$gnuplot" > /dev/null 2>&1; then
  echo "plot-convergence: gnuplot not found (Debian: apt-get install gnuplot-nox)" >&2
  exit 1
fi

# The paths reach gnuplot as arguments (ARG1, ARG2), never as script text.
cat > "$plot" <<'GNUPLOT'
set terminal pngcairo size 800,500 enhanced font ",10"
set output ARG2
set title "Adam on f(x, y) = x^2 + y^2 - cos(18x) - cos(18y)"
set xlabel "iteration"
set ylabel "objective value"
set grid
set key off
plot ARG1 using 1:2 with lines linewidth 2 linecolor rgb "#1f77b4"
GNUPLOT
"$gnuplot" -c "$plot" "$data" "$output"
echo "plot-convergence: wrote $output"
