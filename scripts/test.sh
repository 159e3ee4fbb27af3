#!/usr/bin/env bash
# The one test command: installs what is missing, builds both targets, runs every test.
#   scripts/test.sh [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh

jobs="$(nproc)"
for arch in i686 x86_64; do
  cmake -S . -B "build/$arch" -G Ninja --log-level=WARNING \
        -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$arch.cmake" >/dev/null
  cmake --build "build/$arch" -j "$jobs"
done

state="$root/build/x86_64/wine"
stop_display() {
  if [[ -f "$state/xvfb.pid" ]]; then kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true; rm -f "$state/xvfb.pid"; fi
}
trap stop_display EXIT

status=0
for arch in i686 x86_64; do
  echo "== tests of the $arch build"
  ctest --test-dir "build/$arch" --output-on-failure -j "$jobs" --no-tests=ignore "$@" || status=1
done
exit $status
