#!/usr/bin/env bash
# The host tvnprog beside flashrom's dummy programmer, both writing and
# verifying the same 256 KiB image into an erased emulated flash, as whole
# processes, alternately, ROUNDS times (default 20). flashrom's fixed settle
# delays are taken out by preloading skip_delays.so. Prints the median wall
# time of each and the ratio tvnprog / flashrom. Exit status 1 when a run
# fails or a written image differs.
#
# usage: versus_flashrom.sh BUILD_DIR [ROUNDS]
set -uo pipefail
build=$(cd "$1" && pwd) || exit 2
rounds=${2:-20}
command -v flashrom >/dev/null || { echo "versus_flashrom: flashrom is not installed"; exit 2; }
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
size=262144
"$build/tvnbench" sample-image --size "$size" fw.bin >/dev/null || exit 1
"$build/tvnbench" init >/dev/null || exit 1
: >empty.bin

now() { date +%s%N; }
erased_chip() { head -c "$size" /dev/zero | tr '\0' '\377' >chip.bin; }
status=0
flashrom_ns=() tvnprog_ns=()
for ((i = 0; i < rounds; i++)); do
  erased_chip
  begin=$(now)
  LD_PRELOAD="$build/skip_delays.so" flashrom -p "dummy:emulate=VARIABLE_SIZE,size=$size,image=chip.bin" \
    -w fw.bin >flashrom.log 2>&1 || { echo "flashrom failed: $(tail -n 3 flashrom.log)"; status=1; }
  flashrom_ns+=($(($(now) - begin)))
  cmp -s fw.bin chip.bin || { echo "flashrom's image differs from fw.bin"; status=1; }

  "$build/tvnbench" load 0 empty.bin >/dev/null || status=1
  begin=$(now)
  "$build/tvnprog" /w fw.bin >tvnprog.log 2>&1 || { echo "tvnprog failed: $(tail -n 3 tvnprog.log)"; status=1; }
  tvnprog_ns+=($(($(now) - begin)))
  grep -q 'Write flash OK' tvnprog.log || { echo "tvnprog did not write the image"; status=1; }
  cmp -s -n "$size" fw.bin tvnbench/adapter0.bin || { echo "tvnprog's flash differs from fw.bin"; status=1; }
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
f=$(median "${flashrom_ns[@]}")
t=$(median "${tvnprog_ns[@]}")
echo "whole process, write and verify of $size bytes, median of $rounds alternating runs"
awk -v f="$f" -v t="$t" 'BEGIN {
  printf "flashrom dummy (delays taken out) %8.1f ms\n", f / 1e6
  printf "host tvnprog /w                   %8.1f ms\n", t / 1e6
  printf "tvnprog / flashrom                %8.2f\n", t / f }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
