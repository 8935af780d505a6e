#!/usr/bin/env bash
# Plots VALUE against ITER from adamopt's progress lines.
#
#   adamopt | scripts/plot-convergence.sh convergence.png
#
# Reads the progress lines ("ADAM. ITER=... VALUE=...") on standard input,
# ignores any other line, and writes a PNG to the given path with gnuplot
# (Debian: gnuplot-nox). The GNUPLOT variable names another gnuplot command.
set -euo pipefail

. "$(dirname "$0")/plot-common.sh"

# "ADAM. ITER=  12 VALUE=  -0.75" -> "12 -0.75"
progress_lines() {
  sed -n -E 's/^ADAM\. ITER= *([0-9]+) VALUE= *([^ ]+)$/\1 \2/p'
}

read -r -d '' plot <<'GNUPLOT' || true
set terminal pngcairo size 800,500 enhanced font ",10"
set output ARG2
set title "Adam on f(x, y) = x^2 + y^2 - cos(18x) - cos(18y)"
set xlabel "iteration"
set ylabel "objective value"
set grid
set key off
plot ARG1 using 1:2 with lines linewidth 2 linecolor rgb "#1f77b4"
GNUPLOT
plot_main plot-convergence "progress line (ADAM. ITER=... VALUE=...)" \
          "scripts/plot-convergence.sh OUTPUT.png < progress-lines" progress_lines "$plot" "$@"
