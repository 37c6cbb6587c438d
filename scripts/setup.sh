#!/usr/bin/env bash
# Prepares a Debian 12 machine for building and testing: packages, then the
# cross-built static libraries that Debian ships no MinGW build of.
# Idempotent; runs as root without a terminal. With --packages, only the
# packages (the test command times the dependency build on its own).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export DEBIAN_FRONTEND=noninteractive

packages=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
          wine64 xvfb nasm ccache cmake ninja-build googletest libbenchmark-dev
          imagemagick sox vorbis-tools dpkg-dev libjpeg62-turbo-dev lua5.4 liblua5.4-dev luajit python3
          clang-format fonts-wine fonts-dejavu-core clang-14 llvm-14
          pulseaudio gstreamer1.0-plugins-base gstreamer1.0-plugins-good lame)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

src_list=/etc/apt/sources.list.d/debian-src.sources
need_src=0
[ -f "$src_list" ] || need_src=1
if [ "$need_src" = 1 ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$need_src" = 1 ]; then
    apt-get update -q </dev/null >/dev/null
fi
if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null >/dev/null
fi

[ "${1:-}" = --packages ] || "$here/scripts/build-deps.sh"
