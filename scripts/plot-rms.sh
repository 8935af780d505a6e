#!/usr/bin/env bash
# Plots the root mean square of the gradient against the iteration, on a
# log scale, with the tolerance the run stops below: the stopping rule seen.
#
#   build/examples/path path.txt > /dev/null && scripts/plot-rms.sh rms.png < path.txt
#
# Reads a path on standard input, one point per line ("ITERATION X Y F", as
# build/examples/path and build/tools/explore --path write it), ignores any
# other line, and writes a PNG to the given path with gnuplot (Debian:
# gnuplot-nox). The RMS gradient of f(x, y) = x^2 + y^2 - cos(18x) - cos(18y),
# sqrt(((2x + 18 sin 18x)^2 + (2y + 18 sin 18y)^2) / 2), is computed here from
# each point, for the picture only. The GNUPLOT variable names another
# gnuplot command.
set -euo pipefail

. "$(dirname "$0")/plot-common.sh"

read -r -d '' plot <<'GNUPLOT' || true
set terminal pngcairo size 800,500 enhanced font ",10"
set output ARG2
g(x) = 2*x + 18*sin(18*x)
rms(x, y) = sqrt((g(x)**2 + g(y)**2) / 2)
set title "Adam on f(x, y) = x^2 + y^2 - cos(18x) - cos(18y): the stopping measure"
set xlabel "iteration"
set ylabel "RMS gradient at the point"
set logscale y
set format y "10^{%L}"
set grid
set key top right
plot ARG1 using 1:(rms($2, $3)) with lines linewidth 2 linecolor rgb "#1f77b4" title "RMS gradient", \
     1e-3 with lines dashtype 2 linewidth 2 linecolor rgb "#d62728" title "tolerance 0.001: the run stops below it"
GNUPLOT
plot_main plot-rms "path line (ITERATION X Y F)" "scripts/plot-rms.sh OUTPUT.png < path.txt" path_lines "$plot" "$@"
