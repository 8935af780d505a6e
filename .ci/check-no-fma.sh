#!/usr/bin/env bash
# check-no-fma.sh OBJECT...: disassembles the object files given and fails,
# naming each instruction, if any of them holds a fused multiply-add or
# multiply-subtract. Each object is disassembled with the objdump of its own
# instruction set (readelf tells which) and searched for that set's fused
# forms, scalar and vector:
#   x86-64    vfmadd* vfmsub* vfnmadd* vfnmsub* vfmaddsub* vfmsubadd* (FMA3,
#             FMA4, AVX-512)
#   aarch64   fmadd fmsub fnmadd fnmsub fmla fmls (and SVE's fmad fmsb
#             fnmad fnmsb fnmla fnmls)
#   POWER     fmadd fmsub fnmadd fnmsub (s and record forms), xsmadd*
#             xsmsub* xsnmadd* xsnmsub* xvmadd* xvmsub* xvnmadd* xvnmsub*
#   s390x     madbr msdbr madb msdb (and the short forms maebr msebr maeb
#             mseb), vfma vfms vfnma vfnms with their sb/db/xb and w forms
#   RISC-V    fmadd fmsub fnmadd fnmsub with .s .d .h .q
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "check-no-fma.sh: no object files given; nothing would be proved" >&2
  exit 2
fi
found=0
machines=()
for object in "$@"; do
  machine=$(readelf -h "$object" | sed -n 's/^ *Machine: *//p')
  case "$machine" in
    *X86-64*) objdump=objdump pattern='vfn?m(add|sub)[a-z0-9]*' ;;
    AArch64) objdump=aarch64-linux-gnu-objdump pattern='fn?m(add|sub)|fml[as]|fnml[as]|fn?mad|fn?msb' ;;
    PowerPC64) objdump=powerpc64le-linux-gnu-objdump pattern='fn?m(add|sub)s?\.?|x[sv]n?m(add|sub)[a-z]*' ;;
    *S/390*) objdump=s390x-linux-gnu-objdump pattern='m[as][de]br?|[vw]fn?m[as]([sdx]b)?' ;;
    RISC-V) objdump=riscv64-linux-gnu-objdump pattern='fn?m(add|sub)\.[sdhq]' ;;
    *)
      echo "check-no-fma.sh: $object: no list of fused instructions for machine '$machine'" >&2
      exit 2
      ;;
  esac
  machines+=("$machine")
  # The mnemonic is the first word after the address's tab.
  hits=$("$objdump" -d --no-show-raw-insn "$object" |
         awk -F'\t' -v pattern="^($pattern)\$" 'NF >= 2 { split($2, word, " "); if (word[1] ~ pattern) print }')
  if [ -n "$hits" ]; then
    echo "$object: fused multiply-add instructions:" >&2
    printf '%s\n' "$hits" | sed 's/^/  /' >&2
    found=1
  fi
done
if [ "$found" -ne 0 ]; then
  exit 1
fi
echo "no fused multiply-add in $# object files ($(printf '%s\n' "${machines[@]}" | sort -u | paste -sd, -))"
