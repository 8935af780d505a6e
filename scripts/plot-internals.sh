#!/usr/bin/env bash
# Draws what Adam computes inside the fixed run, per coordinate, against the
# iteration on a log scale: the gradient |g|, the corrected first moment
# |mhat|, the root of the corrected second moment sqrt(vhat), and the step
# |alpha mhat / (sqrt(vhat) + epsilon)|, with a line at alpha, the step's
# size when |mhat| is about sqrt(vhat) (a steady gradient).
#
#   build/tools/explore --quiet --trace /dev/stdout 2>/dev/null | scripts/plot-internals.sh internals.png
#
# Reads Adam's trace on standard input (explore --trace: the header and rows
# of 16 numbers, "iteration value x0 x1 gradient0 gradient1 step0 step1 m0 m1
# v0 v1 mhat0 mhat1 vhat0 vhat1"), ignores any other line, and writes a PNG
# to the given path with gnuplot (Debian: gnuplot-nox). The GNUPLOT variable
# names another gnuplot command.
set -euo pipefail

. "$(dirname "$0")/plot-common.sh"

# Rows of Adam's trace: an iteration and fifteen numbers.
trace_lines() {
  local number='[-+]?([0-9.]+([eE][-+]?[0-9]+)?|inf|nan)'
  grep -E "^[0-9]+( $number){15}\$" || true
}

read -r -d '' plot <<'GNUPLOT' || true
set terminal pngcairo size 1200,520 enhanced font ",10"
set output ARG2
alpha = 0.0001
set multiplot layout 1,2 title "Inside Adam on the fixed run: step = alpha mhat / (sqrt(vhat) + epsilon), per coordinate"
set logscale y
set format y "10^{%L}"
set xlabel "iteration"
set grid
set key outside below horizontal Left reverse samplen 2
do for [c = 0:1] {
    set title sprintf("coordinate %d (x%d)", c, c)
    plot ARG1 using 1:(abs(column(5 + c))) with lines linewidth 1.2 linecolor rgb "#1f77b4" title "|g|", \
         ARG1 using 1:(abs(column(13 + c))) with lines linewidth 1.2 linecolor rgb "#ff7f0e" title "|mhat|", \
         ARG1 using 1:(sqrt(column(15 + c))) with lines linewidth 1.2 linecolor rgb "#2ca02c" title "sqrt(vhat)", \
         ARG1 using 1:(abs(column(7 + c))) with lines linewidth 1.5 linecolor rgb "#d62728" title "|step|", \
         alpha with lines dashtype 2 linewidth 1.5 linecolor rgb "black" title "alpha = 0.0001"
}
unset multiplot
GNUPLOT
plot_main plot-internals "trace line (Adam's 16 numbers)" \
          "explore --quiet --trace /dev/stdout | scripts/plot-internals.sh OUTPUT.png" trace_lines "$plot" "$@"
