#!/usr/bin/env bash
# Draws every path of a multi-start search over the landscape of
# f(x, y) = x^2 + y^2 - cos(18x) - cos(18y).
#
#   build/tools/multistart --paths paths.txt > /dev/null && scripts/plot-multistart.sh multistart.png < paths.txt
#
# Reads the paths on standard input, one point per line ("START ITERATION X Y
# F", as build/tools/multistart --paths writes them), ignores any other
# line, and writes a PNG to the given path with gnuplot (Debian: gnuplot-nox):
# f as a colour map over [-1.1, 1.1]^2, each path as a line, its start as a
# small circle and its end as a dot (cyan where it reached the global
# minimum's basin), and the global minimum -2 at the origin. The GNUPLOT
# variable names another gnuplot command.
set -euo pipefail

. "$(dirname "$0")/plot-common.sh"

# "START ITERATION X Y F" lines only: the paths as gnuplot's data set 0, a
# blank line between two starts so that each path is drawn on its own, then
# the last point of each path as data set 1.
path_lines() {
  local number='[-+]?[0-9.]+([eE][-+]?[0-9]+)?'
  { grep -E "^[0-9]+ [0-9]+ $number $number $number\$" || true; } |
    awk '$1 != start && NR > 1 { print ""; ends = ends last "\n" }
         { start = $1; last = $0; print }
         END { if (NR > 0) printf "\n\n%s%s\n", ends, last }'
}

read -r -d '' plot <<'GNUPLOT' || true
set terminal pngcairo size 760,800 enhanced font ",10"
set output ARG2
f(x, y) = x**2 + y**2 - cos(18*x) - cos(18*y)
stats ARG1 index 0 using 1 nooutput
starts = int(STATS_max) + 1
set title sprintf("Adam from %d starts on f(x, y) = x^2 + y^2 - cos(18x) - cos(18y)", starts)
set xlabel "x"
set ylabel "y"
set size ratio -1
set xrange [-1.1:1.1]
set yrange [-1.1:1.1]
set urange [-1.1:1.1]
set vrange [-1.1:1.1]
set cbrange [-2:4.5]
set cblabel "f(x, y)" offset 1.5,0
set palette defined (0 "#440154", 1 "#3b528b", 2 "#21908d", 3 "#5dc963", 4 "#fde725")
set samples 500, 500
set isosamples 500, 500
# A mid-grey key: black text stays readable on it, and the white and light
# grey markers still show.
set key below horizontal samplen 2 opaque fillcolor rgb "#a0a0a0" box
path_colour = "#ff2a2a"
plot '++' using 1:2:(f($1, $2)) with image notitle, \
     ARG1 index 0 using 3:4 with lines linewidth 1 linecolor rgb path_colour title "paths", \
     ARG1 index 0 using ($2 == 0 ? $3 : NaN):4 with points pointtype 6 pointsize 0.5 linecolor rgb "#f0f0f0" \
         title "starts", \
     '+' using (0):(0) every ::0::0 with points pointtype 3 pointsize 2.5 linewidth 2 linecolor rgb "white" \
         title "global minimum -2 at (0, 0)", \
     ARG1 index 1 using 3:4 with points pointtype 7 pointsize 0.7 linecolor rgb path_colour title "ends", \
     ARG1 index 1 using ($5 < -1.99 ? $3 : NaN):4 with points pointtype 7 pointsize 1.1 \
         linecolor rgb "#00c8ff" title "ends at the global minimum"
GNUPLOT
plot_main plot-multistart "path line (START ITERATION X Y F)" \
          "scripts/plot-multistart.sh OUTPUT.png < paths.txt" path_lines "$plot" "$@"
