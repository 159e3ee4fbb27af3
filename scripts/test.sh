#!/usr/bin/env bash
# The one test command: installs what is missing, builds both targets, runs every test.
#   scripts/test.sh [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh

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
  if [[ -f "$state/xvfb.pid" ]]; then kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true; rm -f "$state/xvfb.pid"; fi
}
trap stop_display EXIT

status=0
for arch in i686 x86_64; do
  echo "== tests of the $arch build"
  ctest --test-dir "$build_root/$arch" --output-on-failure -j "$jobs" --no-tests=ignore "$@" || status=1
done
exit $status
