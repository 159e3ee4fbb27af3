#!/usr/bin/env bash
# Renews the embedded demo project, app/demo_project.bin, from its generator
# (tests/player/demo). Run it after changing the generator; player_tests checks that the
# committed file is what the generator makes. It runs in a Wine session and on a virtual
# display of its own, which end with it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${SP_BUILD_ROOT:-build}/x86_64"
cmake --build "$build" --target make_demo_project >/dev/null
state="$build/wine-make-demo"
trap 'scripts/wine-end --state "$state"' EXIT
scripts/wine-run --state "$state" "$build/tests/player/make_demo_project.exe" app/demo_project.bin
