#!/usr/bin/env bash
# Draws the path of a run over the landscape of
# f(x, y) = x^2 + y^2 - cos(18x) - cos(18y).
#
#   build/examples/path path.txt > /dev/null && scripts/plot-path.sh path.png < path.txt
#
# Reads the path on standard input, one point per line ("ITERATION X Y F", as
# build/examples/path writes it), ignores any other line, and writes a PNG to
# the given path with gnuplot (Debian: gnuplot-nox): f as a colour map over
# [-1.1, 1.1]^2, the path as a line with its start and end marked, and the
# global minimum -2 at the origin; beside it, the path zoomed in, with the
# colours spread over the values there. The GNUPLOT variable names another
# gnuplot command.
set -euo pipefail

. "$(dirname "$0")/plot-common.sh"

read -r -d '' plot <<'GNUPLOT' || true
set terminal pngcairo size 1200,640 enhanced font ",10"
set output ARG2
f(x, y) = x**2 + y**2 - cos(18*x) - cos(18*y)
stats ARG1 using 1 nooutput
last = STATS_records - 1
stats ARG1 using 2:3 nooutput
# The zoomed panel: the path's bounding box with a margin of half its larger
# side (at least 0.01), as a square.
side = (STATS_max_x - STATS_min_x > STATS_max_y - STATS_min_y ? STATS_max_x - STATS_min_x : STATS_max_y - STATS_min_y)
side = (side < 0.01 ? 0.01 : side) * 2
cx = (STATS_min_x + STATS_max_x) / 2
cy = (STATS_min_y + STATS_max_y) / 2
zx0 = cx - side / 2; zx1 = cx + side / 2
zy0 = cy - side / 2; zy1 = cy + side / 2
set multiplot layout 1,2 title \
    sprintf("Adam on f(x, y) = x^2 + y^2 - cos(18x) - cos(18y): its path over %d iterations", last)
set xlabel "x"
set ylabel "y"
set size ratio -1
set cbrange [-2:4.5]
set cblabel "f(x, y)" offset 1.5,0
set palette defined (0 "#440154", 1 "#3b528b", 2 "#21908d", 3 "#5dc963", 4 "#fde725")
set samples 500, 500
set isosamples 500, 500
set key below horizontal samplen 2
path_colour = "#ff2a2a"

set title "the whole square"
set xrange [-1.1:1.1]
set yrange [-1.1:1.1]
set urange [-1.1:1.1]
set vrange [-1.1:1.1]
unset colorbox
set object 1 rectangle from zx0, zy0 to zx1, zy1 front fillstyle empty border linecolor rgb "white" linewidth 1.5
plot '++' using 1:2:(f($1, $2)) with image notitle, \
     ARG1 using 2:3 with lines linewidth 2 linecolor rgb path_colour title "path", \
     ARG1 every ::0::0 using 2:3 with points pointtype 7 pointsize 1.3 linecolor rgb path_colour title "start", \
     ARG1 every ::last::last using 2:3 with points pointtype 9 pointsize 1.5 linecolor rgb path_colour \
         title "end", \
     '+' using (0):(0) every ::0::0 with points pointtype 3 pointsize 2 linewidth 2 linecolor rgb "#00c8ff" \
         title "global minimum -2 at (0, 0)"

unset object 1
set title "zoomed to the path (the white square)"
set xrange [zx0:zx1]
set yrange [zy0:zy1]
set urange [zx0:zx1]
set vrange [zy0:zy1]
set colorbox
set cbrange [*:*]
plot '++' using 1:2:(f($1, $2)) with image notitle, \
     ARG1 using 2:3 with lines linewidth 2 linecolor rgb path_colour notitle, \
     ARG1 every ::0::0 using 2:3 with points pointtype 7 pointsize 1.3 linecolor rgb path_colour notitle, \
     ARG1 every ::last::last using 2:3 with points pointtype 9 pointsize 1.5 linecolor rgb path_colour \
         notitle
unset multiplot
GNUPLOT
plot_main plot-path "path line (ITERATION X Y F)" "scripts/plot-path.sh OUTPUT.png < path.txt" path_lines \
          "$plot" "$@"
