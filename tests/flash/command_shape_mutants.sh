#!/usr/bin/env bash
# Shows that the tests catch a command word of the wrong shape: each mutant
# below changes one controller command of the SPI layer to a length or read
# flag its opcode does not take, in a scratch copy of the sources, and the
# host tests of the flash, image and configuration code must then fail. The
# unchanged copy must pass. Every mutant's text must occur exactly once, so a
# rewrite of the SPI layer cannot leave a mutant silently unapplied.
#
# usage: command_shape_mutants.sh SOURCE_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1
scratch=$2
file=flash/spi_commands.cpp
programs=(test_flash test_image test_config)

# name|original text|mutated text
mutants=(
  "status read of 4 bytes|RunCommand(g_CurCmdSet.RDSR, 1, 1, NO_ADDRESS)|RunCommand(g_CurCmdSet.RDSR, 1, 4, NO_ADDRESS)"
  "write enable sent as a read|RunCommand(g_CurCmdSet.WREN, 0, 0, NO_ADDRESS)|RunCommand(g_CurCmdSet.WREN, 1, 0, NO_ADDRESS)"
  "sector erase of 4 bytes|RunCommand(g_CurCmdSet.SE, 0, 0, address)|RunCommand(g_CurCmdSet.SE, 0, 4, address)"
  "status write of 4 bytes|ComposeCmd(g_CurCmdSet.WRSR, 0, 1, NO_ADDRESS)|ComposeCmd(g_CurCmdSet.WRSR, 0, 4, NO_ADDRESS)"
)

rm -rf "$scratch" && mkdir -p "$scratch/src" || exit 1
tar -C "$source_dir" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$scratch/src" -xf - || exit 1
cmake -S "$scratch/src" -B "$scratch/build" -DCMAKE_BUILD_TYPE= -DTVN_BUILD_DOS=OFF >"$scratch/configure.log" 2>&1 ||
  { echo "configuring the scratch build failed: $scratch/configure.log"; exit 1; }
pristine=$(cat "$scratch/src/$file")

# Builds the test programs and runs them; prints the number of failed tests.
run_suite() {
  cmake --build "$scratch/build" -j2 --target "${programs[@]}" >"$scratch/build.log" 2>&1 ||
    { echo "build failed"; return; }
  local failed=0 n
  for p in "${programs[@]}"; do
    n=$(cd "$scratch/build" && "tests/$p" 2>&1 | sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:$/\1/p')
    failed=$((failed + ${n:-0}))
  done
  echo "$failed"
}

status=0
base=$(run_suite)
echo "unchanged: $base tests failed"
[ "$base" = 0 ] || status=1
for m in "${mutants[@]}"; do
  IFS='|' read -r name original mutated <<<"$m"
  count=$(grep -cF "$original" <<<"$pristine")
  if [ "$count" != 1 ]; then
    echo "$name: the text \"$original\" occurs $count times in $file"
    status=1
    continue
  fi
  printf '%s\n' "${pristine/"$original"/"$mutated"}" >"$scratch/src/$file"
  failed=$(run_suite)
  echo "$name: $failed tests failed"
  [ "$failed" != 0 ] && [ "$failed" != "build failed" ] || status=1
  printf '%s\n' "$pristine" >"$scratch/src/$file"
done
exit "$status"
