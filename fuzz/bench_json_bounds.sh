#!/usr/bin/env bash
# Shows that the bench_json target finds a range check of bench.json's reader
# loosened by one: each mutant below widens one bound by one in a scratch copy
# of the sources, and the target, run from its seed corpus and dictionary, must
# report a finding within 60 seconds. The unchanged copy must stay clean for
# the same time. Every mutant's text must occur exactly once.
#
# usage: fuzz/bench_json_bounds.sh [SCRATCH_DIR]   (default build-fuzz/bounds)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=${1:-$root/build-fuzz/bounds}
file=tools/benchdir/bench_json.cpp
seconds=60

# name|original text|mutated text
mutants=(
  "vendorId up to 0x10000|f.hex(\"vendorId\", 0xFFFF)|f.hex(\"vendorId\", 0x10000)"
  "bus up to 0x100|f.hex(\"bus\", 0xFF)|f.hex(\"bus\", 0x100)"
  "completionReads up to 1000001|f.number(\"completionReads\", 0, 1000000)|f.number(\"completionReads\", 0, 1000001)"
  "year up to 2100|f.number(\"year\", 1980, 2099)|f.number(\"year\", 1980, 2100)"
  "month up to 13|f.number(\"month\", 1, 12)|f.number(\"month\", 1, 13)"
  "day one past the month's last|DaysInMonth(clock.year, clock.month))|DaysInMonth(clock.year, clock.month) + 1)"
  "hundredths up to 100|f.number(\"hundredths\", 0, 99)|f.number(\"hundredths\", 0, 100)"
)

rm -rf "$scratch" && mkdir -p "$scratch/src" || exit 1
tar -C "$root" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$scratch/src" -xf - || exit 1
CXX=clang++ cmake -S "$scratch/src" -B "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVN_FUZZ=ON \
  -DTVN_BUILD_DOS=OFF -DTVN_BUILD_UEFI=OFF >"$scratch/configure.log" 2>&1 ||
  { echo "configuring the scratch build failed: $scratch/configure.log"; exit 1; }
pristine=$(cat "$scratch/src/$file")

# Builds the target and runs it; prints the seconds to the first finding, or "none".
run() {
  cmake --build "$scratch/build" -j6 --target fuzz_bench_json >"$scratch/build.log" 2>&1 || { echo "build failed"; return; }
  local out="$scratch/run" start end
  rm -rf "$out" && mkdir -p "$out/corpus" "$out/findings"
  start=$(date +%s)
  "$scratch/build/fuzz/fuzz_bench_json" -max_total_time="$seconds" -dict="$scratch/src/fuzz/bench_json.dict" \
    -artifact_prefix="$out/findings/" "$out/corpus" "$scratch/src/fuzz/corpus/bench_json" >"$out/log" 2>&1
  end=$(date +%s)
  if compgen -G "$out/findings/*" >/dev/null; then echo "$((end - start)) s"; else echo none; fi
}

status=0
printf '%-40s %s\n' mutant "first finding"
result=$(run)
printf '%-40s %s\n' "(unchanged)" "$result"
[ "$result" = none ] || status=1
for m in "${mutants[@]}"; do
  IFS='|' read -r name original mutated <<<"$m"
  if [ "$(grep -cF -- "$original" "$scratch/src/$file")" != 1 ]; then
    printf '%-40s %s\n' "$name" "text not found once: $original"
    status=1
    continue
  fi
  printf '%s\n' "${pristine/"$original"/"$mutated"}" >"$scratch/src/$file"
  result=$(run)
  printf '%-40s %s\n' "$name" "$result"
  [ "$result" = none ] && status=1
  printf '%s\n' "$pristine" >"$scratch/src/$file"
done
exit "$status"
