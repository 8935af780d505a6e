#!/usr/bin/env bash
# Writes the seed corpus in fuzz/corpus/: one hand-made input per kind of use,
# spelled out in the harness's input order (see adamopt_fuzz.cpp). Numbers are
# FuzzInput selectors: 02 = 1.0, 03 = -1.0, 04 = 0.5, 06 = NaN, 08 = +inf,
# 0d = smallest subnormal, 11 = 0.01, 12 = 0.9, 13 = 0.99; 80 and above is
# followed by the 8 bytes of a double (little-endian). Needs xxd.
set -euo pipefail
cd "$(dirname "$0")/corpus"

seed() { # seed NAME HEX...
  local name=$1
  shift
  printf '%s' "$*" | xxd -r -p > "$name"
}

# No bytes at all: dimension -1, a negative dimension.
: > empty
# Dimension 0 and nothing else: every vector empty, Adam, every setter 0.0.
seed dimension-zero 01
# Dimension 2 on [-1, 1]^2, gradient (1, 0.5) for 10 calls, then a good run.
#      dim slopes    gsize calls left      right     seed grms-point rastrigin method setters     swap
seed valid-run \
       03  02 02 04  02    0a    02 03 03  02 02 02  64   02 04 05   02 04 14  00 11 12 13 11  00
# As valid-run, but sloped for 64 calls and stopped by an iteration limit of 3.
#      dim slopes    gsize calls left      right     seed grms-point rastrigin method setters     swap limit
seed iteration-limit \
       03  02 02 04  02    40    02 03 03  02 02 02  64   02 04 05   02 04 14  00 11 12 13 11  00   04
# Left bound one short of the dimension.
seed short-bounds \
       03  01 02     02    05    01 03     02 02 02  07   01 02      01 02     00 11 12 13 11  00
# Dimension 3 with a one-component gradient.
seed short-gradient \
       04  01 02     01    05    03 03 03 03  03 02 02 02  07   03 02 02 02  03 02 02 02  00 11 12 13 11  00
# NaN and infinite gradients, setters given -1, NaN, +inf and a subnormal.
seed nan-and-infinity \
       03  02 06 08  02    40    02 03 03  02 02 02  01   02 06 08   02 06 08  00 03 06 08 0d  00
# Raw doubles: -0.0 and a signalling NaN as bounds, the largest double as alpha.
seed raw-doubles \
       03  01 80 0000000000000080  02 03 \
           02 80 0000000000000080 80 010000000000f07f \
           02 02 02  05  00  00 \
           00 80 ffffffffffffef7f 12 13 11  00
# Built with dimension 1, then a problem of dimension 4 is assigned behind the method.
seed new-dimension \
       02  01 02     01    03    01 03     01 02     09   00         00        00 11 12 13 11  01 \
       04  01 04     04    08    04 03 03 03 03  04 02 02 02 02
# As valid-run, no limit, then a tolerance of 0.001, no observer stop, and the
# start (0.5, -1) given to Solve.
#      dim slopes    gsize calls left      right     seed grms-point rastrigin method setters     swap limit tol stop start
seed given-start \
       03  02 02 04  02    0a    02 03 03  02 02 02  64   02 04 05   02 04 14  00 11 12 13 11  00   00    0f  00   01 02 04 03
# As valid-run, sloped for 64 calls, the observer stopping the run at iteration 3.
seed observer-stop \
       03  02 02 04  02    40    02 03 03  02 02 02  64   02 04 05   02 04 14  00 11 12 13 11  00   00    0f  03   00
# A start of one coordinate, and a start holding a NaN, for a problem of two.
seed short-start \
       03  02 02 04  02    0a    02 03 03  02 02 02  64   02 04 05   02 04 14  00 11 12 13 11  00   00    0f  00   01 01 04
seed nan-start \
       03  02 02 04  02    0a    02 03 03  02 02 02  64   02 04 05   02 04 14  00 11 12 13 11  00   00    0f  00   01 02 06 04
# As valid-run, with the catalogue's next four methods by their place (1 to
# 4): the first with alpha 0.5, the second with alpha 0.5, mu 0.9 and its
# flag on, the third with alpha 0.5, rho 0.99 and epsilon 0.01, the fourth
# with alpha 0.5 and epsilon 0.01.
#      dim slopes    gsize calls left      right     seed grms-point rastrigin method setters  swap
seed gd-run \
       03  02 02 04  02    0a    02 03 03  02 02 02  64   02 04 05   02 04 14  01 04        00
seed nesterov-run \
       03  02 02 04  02    0a    02 03 03  02 02 02  64   02 04 05   02 04 14  02 04 12 02  00
seed third-method-run \
       03  02 02 04  02    0a    02 03 03  02 02 02  64   02 04 05   02 04 14  03 04 13 11  00
seed fourth-method-run \
       03  02 02 04  02    0a    02 03 03  02 02 02  64   02 04 05   02 04 14  04 04 11     00
