#!/usr/bin/env bash
# The one test command: installs what is missing, builds both targets, runs every test.
#   scripts/test.sh [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh

# The code keeps the project's .clang-format; a file that strays fails the run.
status=0
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
                       find app core player geometry particles_classic particles_nodes streamshim tests bench \
                            \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
if ! clang-format --dry-run --Werror "${sources[@]}" 2>/dev/null; then
  echo "== format: these files stray from .clang-format (clang-format -i fixes them):"
  clang-format --dry-run "${sources[@]}" 2>&1 | grep -o '^[^:]*\.\(cpp\|h\)' | sort -u
  status=1
fi

jobs="$(nproc)"
# SP_BUILD_ROOT lets several work trees or people build side by side.
build_root="${SP_BUILD_ROOT:-build}"
for arch in i686 x86_64; do
  cmake -S . -B "$build_root/$arch" -G Ninja --log-level=WARNING \
        -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$arch.cmake" >/dev/null
  cmake --build "$build_root/$arch" -j "$jobs"
done

# The Wine sessions the tests ran in end with the run, and the virtual displays started for
# them: nothing of the run is left running.
end_sessions() {
  local state
  while read -r state; do
    [[ -z "$state" ]] || scripts/wine-end --state "$state"
  done < <(cat "$build_root"/*/wine-states.txt 2>/dev/null)
}
trap end_sessions EXIT

for arch in i686 x86_64; do
  echo "== tests of the $arch build"
  ctest --test-dir "$build_root/$arch" --output-on-failure -j "$jobs" --no-tests=ignore "$@" || status=1
done
exit $status
