#!/usr/bin/env bash
# tests/core/avx2_behind_the_switch.sh LIBRARY
#
# On a processor with AVX2 the plain-path run of the suite cannot notice an
# AVX2 instruction on the plain path, so this looks at the machine code: in
# the shared library, VEX-encoded instructions (AVX, AVX2) may lie only in a
# coder's AVX2 files (*_avx2.cpp, dpcm_lanes.cpp) and in functions whose name
# says _avx2, which the coders reach only through their AVX2 table of
# kernels, taken where use_avx2() says so. Copies that
# the loader picks by itself (target_clones, ifuncs) would bypass the switch
# and are refused too.
set -euo pipefail
library=$1
listing=$(objdump -d --no-show-raw-insn -C "$library")
symbols=$(nm -C "$library")

if grep -Eq ' i |\.resolver|\.default$' <<<"$symbols"; then
  echo "copies chosen by the loader, not by the switch:"
  grep -E ' i |\.resolver|\.default$' <<<"$symbols"
  exit 1
fi

offenders=$(awk '
  /file format/ { object = $1; sub(/:$/, "", object) }
  /^[0-9a-f]+ <.*>:$/ { function_name = $0; sub(/^[0-9a-f]+ /, "", function_name) }
  /^ *[0-9a-f]+:\t(v[a-z0-9]+ |.*%[yz]mm)/ {
    if (object ~ /_avx2\.cpp\.o$/ || object == "dpcm_lanes.cpp.o" || function_name ~ /_avx2/) next
    if (!(function_name in seen)) { seen[function_name] = 1; print object ": " function_name }
  }' <<<"$listing")
if [ -n "$offenders" ]; then
  echo "VEX instructions outside the AVX2 code:"
  echo "$offenders"
  exit 1
fi
echo "AVX2 code only in the kernels behind the switch"
