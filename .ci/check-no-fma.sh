#!/usr/bin/env bash
# check-no-fma.sh OBJECT...: disassembles the object files given and fails,
# naming each instruction, if any of them holds a fused multiply-add or
# multiply-subtract (FMA3, FMA4 and AVX-512 forms: vfmadd*, vfmsub*,
# vfnmadd*, vfnmsub*, vfmaddsub*, vfmsubadd*).
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "check-no-fma.sh: no object files given; nothing would be proved" >&2
  exit 2
fi
found=0
for object in "$@"; do
  hits=$(objdump -d --no-show-raw-insn "$object" | grep -E '[[:space:]]vfn?m(add|sub)' || true)
  if [ -n "$hits" ]; then
    echo "$object: fused multiply-add instructions:" >&2
    printf '%s\n' "$hits" | sed 's/^/  /' >&2
    found=1
  fi
done
if [ "$found" -ne 0 ]; then
  exit 1
fi
echo "no fused multiply-add in $# object files"
