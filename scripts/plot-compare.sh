#!/usr/bin/env bash
# Draws the methods side by side from one start on the elliptic bowl
# f = 0.1x^2 + 2y^2 and on Rosenbrock's valley f = (1 - x)^2 + 100(y - x^2)^2:
# each run's path over a map of f (log colour scale), one colour per method,
# and f against the iteration on a log scale, whose legend gives each run's
# iterations and outcome.
#
#   scripts/compare-runs.sh build/tools/explore | scripts/plot-compare.sh compare.png
#
# Reads "PROBLEM METHOD ITERATION X Y F" lines and "PROBLEM METHOD colour:
# #RRGGBB", "PROBLEM METHOD dash: [DASH GAP]", "PROBLEM METHOD stop reason:
# R" and "PROBLEM METHOD iterations: N" lines on standard input (as
# scripts/compare-runs.sh prints them, every method of the catalogue in its
# order, colour and line style), ignores any other line, and writes a PNG
# to the given path with gnuplot (Debian: gnuplot-nox). The GNUPLOT
# variable names another gnuplot command. Each f plot's legend is a column
# beside it, a line per method, so that every method shows however many
# the catalogue holds.
set -euo pipefail

. "$(dirname "$0")/plot-common.sh"

# One gnuplot data block per problem and method, in the order elliptic,
# rosenbrock and the methods in the order they first come (an empty block
# for a run that is missing); each starts with its title, "METHOD: N
# iterations, REASON", and holds "ITERATION X Y F COLOUR DASH GAP" lines,
# COLOUR the method's as a number for gnuplot's "rgb variable", DASH and
# GAP its line style (0 0 for a solid line). A last block holds one line per
# method, "COLOUR DASH GAP", for the legend.
compare_lines() {
  local number='[-+]?([0-9.]+([eE][-+]?[0-9]+)?|inf|nan)'
  grep -E "^[a-z]+ [a-z][a-z0-9-]* ([0-9]+ $number $number $number|stop reason: [a-z ]+|iterations: [0-9]+|colour: #[0-9a-f]{6}|dash:( [0-9]+ [0-9]+)?)\$" |
    awk 'function hex(text,  i, value) {
           for (i = 1; i <= length(text); i++) value = 16 * value + index("0123456789abcdef", substr(text, i, 1)) - 1
           return value
         }
         { key = $1 " " $2; if (!($2 in known)) { known[$2] = 1; methods[++count] = $2; dash[$2] = "0 0" } }
         $3 == "colour:" { colour[$2] = hex(substr($4, 2)); next }
         $3 == "dash:" { if (NF == 5) dash[$2] = $4 " " $5; next }
         $3 == "stop" { reason[key] = substr($0, index($0, "reason: ") + 8); next }
         $3 == "iterations:" { iterations[key] = $4; next }
         { n[key]++; points[key, n[key]] = $3 " " $4 " " $5 " " $6; seen = 1 }
         END {
           if (!seen) exit
           split("elliptic rosenbrock", problems, " ")
           for (p = 1; p <= 2; p++) for (m = 1; m <= count; m++) {
             key = problems[p] " " methods[m]
             printf "\"%s: %s iterations, %s\" 0 0 0 0 0 0\n", methods[m], iterations[key], reason[key]
             for (i = 1; i <= n[key]; i++) print points[key, i], colour[methods[m]] + 0, dash[methods[m]]
             printf "\n\n"
           }
           for (m = 1; m <= count; m++) print colour[methods[m]] + 0, dash[methods[m]]
         }' || true
}

read -r -d '' plot <<'GNUPLOT' || true
set terminal pngcairo size 1600,1150 enhanced font ",10"
set output ARG2
# Two landscapes, each with a block per method, and the block of styles.
stats ARG1 using 2 nooutput
methods = (STATS_blocks - 1) / 2
# Each method's line style: linetype 100 + m, its colour from the data, its
# dashes the catalogue's (the last block's line m).
do for [m = 1:methods] {
    stats ARG1 index (2 * methods) every ::(m - 1)::(m - 1) using 2 nooutput
    dash = STATS_min
    stats ARG1 index (2 * methods) every ::(m - 1)::(m - 1) using 3 nooutput
    if (dash > 0) {
        eval sprintf("set linetype %d linewidth 1.5 dashtype (%g, %g)", 100 + m, dash, STATS_min)
    } else {
        eval sprintf("set linetype %d linewidth 1.5 dashtype solid", 100 + m)
    }
}
elliptic(x, y) = 0.1*x**2 + 2*y**2
rosenbrock(x, y) = (1 - x)**2 + 100*(y - x**2)**2
landscape(p, x, y) = p == 0 ? elliptic(x, y) : rosenbrock(x, y)
# Per landscape: the map's title, box, colour range and minimum.
array title[2] = ["f = 0.1x^2 + 2y^2: the ill-conditioned bowl", "f = (1 - x)^2 + 100(y - x^2)^2: the curved valley"]
array xlow[2] = [-5, -2]
array xhigh[2] = [5, 2]
array ylow[2] = [-5, -1]
array yhigh[2] = [5, 3]
array fhigh[2] = [60, 3000]
array xmin[2] = [0, 1]
array ymin[2] = [0, 1]
set palette defined (0 "#f7f7f7", 1 "#bdbdbd", 2 "#636363")
set logscale cb
set format cb "10^{%L}"
set samples 300, 300
set isosamples 300, 300
set multiplot title "The methods from one start (alpha 0.4 on the bowl, 0.001 in the valley)"
do for [p = 0:1] {
    k = p + 1
    # The map: the left third of the landscape's half of the picture.
    set origin 0, 0.5 - 0.48 * p
    set size 0.36, 0.46
    set size ratio -1
    set key default
    set key inside top right opaque samplen 1
    set xlabel "x"
    set ylabel "y"
    set title title[k]
    set xrange [xlow[k]:xhigh[k]]; set urange [xlow[k]:xhigh[k]]
    set yrange [ylow[k]:yhigh[k]]; set vrange [ylow[k]:yhigh[k]]
    set cbrange [1e-3:fhigh[k]]
    plot '++' using 1:2:(landscape(p, $1, $2) + 1e-3) with image notitle, \
         for [m = 1:methods] ARG1 index (methods*p + m - 1) every ::1 using 2:3:5 with lines linetype (100 + m) \
             linecolor rgb variable notitle, \
         '+' using (xmin[k]):(ymin[k]) every ::0::0 with points pointtype 3 pointsize 2 linewidth 2 \
             linecolor rgb "black" title sprintf("minimum 0 at (%g, %g)", xmin[k], ymin[k])
    # f against the iteration, its legend a column on its right.
    set origin 0.36, 0.5 - 0.48 * p
    set size 0.64, 0.46
    set size noratio
    set autoscale x
    set xrange [1:*]
    set logscale x
    set yrange [*:*]
    set logscale y
    set format y "10^{%L}"
    set xlabel "iteration"
    set ylabel "f at the point"
    set grid
    set key default
    set key outside right top vertical Left reverse samplen 3 font ",9"
    set title (p == 0 ? "the bowl: f against the iteration" : "the valley: f against the iteration")
    plot for [m = 1:methods] ARG1 index (methods*p + m - 1) using 1:($4 > 0 ? $4 : NaN):5 with lines \
             linetype (100 + m) linecolor rgb variable title columnheader(1)
    unset logscale x
    unset logscale y
    unset grid
    set format y "% h"
}
unset multiplot
GNUPLOT
plot_main plot-compare "run line (PROBLEM METHOD ITERATION X Y F)" \
          "scripts/compare-runs.sh EXPLORE | scripts/plot-compare.sh OUTPUT.png" compare_lines "$plot" "$@"
