#!/usr/bin/env bash
# Runs every benchmark program of the x86_64 build in full and prints its figures; builds
# first when needed. Arguments go to each program, e.g. --benchmark_filter=Tracker.
#   scripts/bench.sh [benchmark arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh

build="${SP_BUILD_ROOT:-build}/x86_64"
cmake -S . -B "$build" -G Ninja --log-level=WARNING -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake >/dev/null
cmake --build "$build" -j "$(nproc)"

state="$(cd "$build" && pwd)/wine"
trap 'scripts/wine-end --state "$state"' EXIT

mapfile -t programs < <(find "$build/bench" -name '*_bench.exe' | sort)
[[ ${#programs[@]} -gt 0 ]] || { echo "bench: no benchmark programs in $build/bench" >&2; exit 1; }
for program in "${programs[@]}"; do
  echo "== $(basename "$program" .exe)"
  scripts/wine-run --state "$state" "$program" "$@"
done
