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

state="$(cd "$build_root" && pwd)/x86_64/wine"
stop_display() {
  [[ -f "$state/xvfb.pid" ]] || return 0
  # The Wine session ends before its display does: a session left on a dead display
  # would greet the next run's first programs.
  local server
  for server in /usr/lib/wine/wineserver64 /usr/lib/x86_64-linux-gnu/wine/wineserver64; do
    if [[ -x "$server" ]]; then WINEPREFIX="$state/prefix" timeout 60 "$server" -w 2>/dev/null || true; break; fi
  done
  kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
  rm -f "$state/xvfb.pid"
}
trap stop_display EXIT

for arch in i686 x86_64; do
  echo "== tests of the $arch build"
  ctest --test-dir "$build_root/$arch" --output-on-failure -j "$jobs" --no-tests=ignore "$@" || status=1
done
exit $status
