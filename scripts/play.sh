#!/usr/bin/env bash
# The play command: installs what is missing, builds the player (the 64-bit build, the one
# this machine can run) and plays under Wine.
#   scripts/play.sh [PROJECT] [--screenshot SECONDS FILE]
# Without a project, or with a path that does not exist, the embedded demo plays in a
# window; an existing project file plays full screen. Without a display the player runs on
# a virtual one. --screenshot saves the player's window as FILE (PNG) after SECONDS and then
# closes the player as a user would; otherwise any key in the player's window ends it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

project=""
shot_after=""
shot_file=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --screenshot)
      [[ $# -ge 3 ]] || { echo "play: --screenshot SECONDS FILE" >&2; exit 2; }
      shot_after="$2"; shot_file="$(realpath -m "$3")"; shift 3 ;;
    # As a Windows path on Wine's drive for the file system's root.
    *) project="Z:$(realpath -m "$1" | tr / '\\')"; shift ;;
  esac
done

cd "$root"
scripts/setup.sh
build="${SP_BUILD_ROOT:-build}/x86_64"
cmake -S . -B "$build" -G Ninja --log-level=WARNING -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake >/dev/null
cmake --build "$build" --target scene_player >/dev/null
state="$(cd "$build" && pwd)/wine-play"
# Sound goes to the machine's card when it has one; without, to ALSA's null device, which
# takes it and keeps nothing (Wine's audio needs a device to play the music at all).
mkdir -p "$state/home"
if compgen -G "/dev/snd/pcmC*" >/dev/null; then
  echo "# the system's sound card" > "$state/home/.asoundrc"
else
  printf '%s\n' 'pcm.!default { type null }' 'ctl.!default { type hw card 0 }' > "$state/home/.asoundrc"
fi

trap 'scripts/wine-end --state "$state"' EXIT
# The first start makes the Wine prefix and the virtual display, before the player starts.
scripts/wine-run --state "$state" cmd /c exit >/dev/null 2>&1 || true

args=()
[[ -z "$project" ]] || args+=("$project")
if [[ -z "$shot_after" ]]; then
  status=0
  scripts/wine-run --state "$state" "$build/app/scene_player.exe" "${args[@]}" || status=$?
  exit $status
fi

scripts/wine-run --state "$state" "$build/app/scene_player.exe" "${args[@]}" &
player=$!
# Ends the player as a user would, with a close message to its windows, so that its
# clean-up runs and its temporary copies go; a kill only when it has not ended in 30 s.
end_player() {
  kill -0 "$player" 2>/dev/null || return 0
  scripts/wine-run --state "$state" taskkill /im scene_player.exe >/dev/null 2>&1 || true
  for _ in $(seq 300); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$player" 2>/dev/null; then
    echo "play: the player did not close; killed" >&2
    kill "$player" 2>/dev/null || true
  fi
  wait "$player" 2>/dev/null || true
}
trap 'end_player; scripts/wine-end --state "$state"' EXIT
# The player shows its window as it draws its first frame: the picture is taken that many
# seconds after the window shows, however long the start took on a loaded machine.
display="${DISPLAY:-:$(cat "$state/display")}"
scripts/window-shot --display "$display" --pid "$player" --timeout 600 --after "$shot_after" "$shot_file"
end_player
echo "play: screenshot saved to $shot_file"
