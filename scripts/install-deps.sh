#!/usr/bin/env bash
# Installs the Debian packages Tavro needs to build, run, test and package it and to run CI and
# the benchmarks; skips what is already there. scripts/commands.txt names the program each
# package is here for, and CI checks every one is found after this script ran on a new machine.
# With --bench, also what bench/sound_bench.sh needs: a PulseAudio server, its command-line
# clients and ALSA's pulse plugin. Kept out of the plain install because the plugin makes pulse
# ALSA's default device, which changes what the ordinary tests meet.
# Usage: bash scripts/install-deps.sh [--bench]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev llvm clang-format git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev portaudio19-dev libasound2-dev libjack-jackd2-dev libsamplerate0-dev
  xvfb xauth xdotool xclip x11-utils imagemagick sox ffmpeg xxd file time
  dbus dbus-x11 at-spi2-core python3 python3-pyatspi python3-xlib
  dpkg-dev desktop-file-utils xdg-utils libxml2-utils man-db tesseract-ocr tesseract-ocr-eng appstream lintian
  sudo
)
case "${1:-}" in
  "") ;;
  --bench) packages+=(pulseaudio pulseaudio-utils libasound2-plugins) ;;
  *) echo "usage: install-deps.sh [--bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# As root no sudo is needed (a new machine may not have it: it is in the list above, so that the
# README's `sudo apt-get install` works there afterwards).
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
