#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine; does nothing when all is there.
set -euo pipefail

packages=(
  cmake ninja-build googletest
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-i686-dev mingw-w64-x86-64-dev
  wine64 xvfb xauth
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  imagemagick x11-utils clang-format
)
# Google Benchmark is not packaged for the mingw targets: the x86_64 build compiles it from
# Debian's source package, unpacked here once (bench/CMakeLists.txt looks here).
benchmark_version=1.7.1
benchmark_dir=/usr/local/src/benchmark-$benchmark_version

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
updated=0
apt_update() {
  [[ $updated -eq 1 ]] && return
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
}

need_benchmark=0
[[ -f "$benchmark_dir/CMakeLists.txt" ]] || need_benchmark=1

# apt lists what it is configured to fetch, whatever the sources' format (one-line .list or
# deb822 .sources) and before any update. Add a bookworm deb-src entry beside the machine's
# own bookworm mirror only when none is there, in a file of our own so that no system file
# is edited; done first, so that one update serves both steps.
targets() { apt-get indextargets --no-release-info --format '$(CREATED_BY) $(SITE) $(RELEASE)' | sort -u; }
if [[ $need_benchmark -eq 1 ]] && ! targets | grep -q '^Sources [^ ]* bookworm$'; then
  site="$(targets | awk '$1 == "Packages" && $3 == "bookworm" { print $2; exit }')"
  [[ -n "$site" ]] || { echo "setup: apt has no bookworm source to take the sources from" >&2; exit 1; }
  {
    echo "Types: deb-src"
    echo "URIs: $site"
    echo "Suites: bookworm"
    echo "Components: main"
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    if [[ -f "$keyring" ]]; then echo "Signed-By: $keyring"; fi
  } | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/scene-player-src.sources >/dev/null
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ $need_benchmark -eq 1 ]] || exit 0
echo "setup: fetching the Google Benchmark $benchmark_version sources"
apt_update

download="$(mktemp -d)"
trap 'rm -rf "$download"' EXIT
(cd "$download" && apt-get source --download-only -qq -o APT::Sandbox::User=root benchmark >/dev/null)
tarball="$download/benchmark_$benchmark_version.orig.tar.gz"
[[ -f "$tarball" ]] || { echo "setup: apt served no benchmark $benchmark_version sources:" $(ls "$download") >&2; exit 1; }
# Unpack beside the final place and rename, so that an interrupted run leaves nothing half-made.
staging="$benchmark_dir.partial"
"${sudo_cmd[@]}" rm -rf "$staging" "$benchmark_dir"
"${sudo_cmd[@]}" mkdir -p "$staging"
"${sudo_cmd[@]}" tar -xzf "$tarball" -C "$staging" --strip-components=1
"${sudo_cmd[@]}" mv "$staging" "$benchmark_dir"
