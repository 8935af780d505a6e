# What the picture scripts share; sourced by them, not run.
#
# plot_main NAME WHAT USAGE FILTER PLOT ARGUMENTS...
#   ARGUMENTS must be the one output path (else USAGE, status 2). The lines of
#   standard input that the command FILTER passes are the data; with none,
#   or without gnuplot (the GNUPLOT variable names another command), it says
#   so in one line starting "NAME: " and exits 1. Otherwise gnuplot runs the
#   script text PLOT with the data file and the output path as its ARG1 and
#   ARG2: they reach gnuplot as arguments, never as script text.
# The lines of a path on standard input, "ITERATION X Y F" (as
# build/examples/path and build/tools/explore --path write them), and no
# others: a filter for plot_main.
path_lines() {
  local number='[-+]?[0-9.]+([eE][-+]?[0-9]+)?'
  grep -E "^[0-9]+ $number $number $number\$" || true
}

plot_main() {
  local name=$1 what=$2 usage=$3 filter=$4 text=$5
  shift 5
  if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: $usage" >&2
    exit 2
  fi
  local output=$1 gnuplot=${GNUPLOT:-gnuplot}
  plot_data=$(mktemp)
  plot_script=$(mktemp)
  trap 'rm -f "$plot_data" "$plot_script"' EXIT
  "$filter" > "$plot_data"
  if [ ! -s "$plot_data" ]; then
    echo "$name: no $what on standard input" >&2
    exit 1
  fi
  if ! command -v "$gnuplot" > /dev/null 2>&1; then
    echo "$name: gnuplot not found (Debian: apt-get install gnuplot-nox)" >&2
    exit 1
  fi
  printf '%s\n' "$text" > "$plot_script"
  "$gnuplot" -c "$plot_script" "$plot_data" "$output"
  echo "$name: wrote $output"
}
