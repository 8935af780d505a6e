#!/usr/bin/env bash
# Draws an atlas map with its axes, ticks, title and key.
#
#   scripts/plot-atlas.sh OUTPUT.png ATLAS [atlas options...]
#   scripts/plot-atlas.sh atlas.png build/tools/atlas --x alpha:1e-3:1:log --y beta1:0.5:0.999 --size 512x384
#
# Runs ATLAS with the options given and --png (its map, a pixel a record)
# into a scratch folder, reads the colour key it prints ("key RRGGBB COUNT
# MEANING") and its counts of outcomes, and writes OUTPUT.png with gnuplot
# (Debian: gnuplot-nox): the map with the two axes as --x and --y name them
# (a log axis ticked at powers of ten), the outcomes and the options in the
# title, and the key with each colour's pixel count. The GNUPLOT variable
# names another gnuplot command.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: plot-atlas.sh OUTPUT.png ATLAS [atlas options...]" >&2
  exit 2
fi
output=$1
shift
gnuplot=${GNUPLOT:-gnuplot}
if ! command -v "$gnuplot" > /dev/null 2>&1; then
  echo "plot-atlas: gnuplot not found (Debian: apt-get install gnuplot-nox)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$@" --png "$work/map.png" > "$work/printed"
x_axis= y_axis= size=256x256
options=()
for ((k = 2; k <= $#; k++)); do
  case "${!k}" in
    --x) k=$((k + 1)); x_axis=${!k}; options+=(--x "$x_axis") ;;
    --y) k=$((k + 1)); y_axis=${!k}; options+=(--y "$y_axis") ;;
    --size) k=$((k + 1)); size=${!k} ;;
    --threads | --npy | --colour) k=$((k + 1)) ;;
    --dimension) ;;
    *) options+=("${!k}") ;;
  esac
done

# One gnuplot line per key entry, and ticks for an axis FROM..TO over N
# pixels: at powers of ten on a log axis, at about five round numbers on a
# linear one, each placed at its pixel coordinate.
key=$(awk '$1 == "key" { colour = $2; count = $3; $1 = $2 = $3 = ""; sub(/^ +/, ""); gsub(/"/, "")
                         printf ", NaN with lines lw 10 lc rgb \"#%s\" title \"%s: %d pixels\"", colour, $0, count }' \
        "$work/printed")
ticks() { # ticks AXIS PIXELS: gnuplot's tics list
  awk -v axis="$1" -v n="$2" 'BEGIN {
    split(axis, a, ":"); from = a[2] + 0; to = a[3] + 0; logarithmic = a[4] == "log"
    if (logarithmic) {
      low = log(from) / log(10); high = log(to) / log(10)
      for (e = int(low < high ? low : high) - 1; e <= (low < high ? high : low) + 1; e++) {
        u = n * (e - low) / (high - low)
        if (u >= -n / 1e9 && u <= n + n / 1e9) { if (u < 0) u = 0; list = list sep sprintf("\"%g\" %f", 10 ^ e, u); sep = ", " }
      }
    } else {
      span = to - from; if (span < 0) span = -span
      step = 10 ^ int(log(span / 4) / log(10) - (span / 4 < 1)); if (span / step > 8) step *= 2; if (span / step > 8) step *= 2.5
      lo = from < to ? from : to; hi = from < to ? to : from
      for (v = step * int(lo / step - 1); v <= hi + step / 2; v += step) {
        if (v >= lo - step / 1e9 && v <= hi + step / 1e9) {
          w = (v < step / 1e9 && v > -step / 1e9) ? 0 : v
          list = list sep sprintf("\"%g\" %f", w, n * (w - from) / (to - from)); sep = ", "
        }
      }
    }
    print "(" list ")" }'
}
width=${size%x*} height=${size#*x}
outcomes=$(sed -n 's/^[0-9]*x[0-9]* pixels: //p' "$work/printed")
cat > "$work/plot.gp" <<GNUPLOT
set terminal pngcairo size 900,$((560 + 18 * $(grep -c '^key' "$work/printed"))) enhanced font ",10" noenhanced
set output ARG2
set title sprintf("%s\n%s", ARG3, ARG4)
set xlabel "${x_axis%%:*}"
set ylabel "${y_axis%%:*}"
set xrange [0:$width]
set yrange [0:$height]
set size ratio $(awk -v w="$width" -v h="$height" 'BEGIN { print h / w }')
set xtics $(ticks "$x_axis" "$width") out nomirror
set ytics $(ticks "$y_axis" "$height") out nomirror
set key outside below Left reverse samplen 1
plot ARG1 binary filetype=png origin=(0,0) dx=1 dy=1 with rgbimage notitle$key
GNUPLOT
"$gnuplot" -c "$work/plot.gp" "$work/map.png" "$output" "atlas ${options[*]}" "$outcomes"
echo "plot-atlas: wrote $output"
