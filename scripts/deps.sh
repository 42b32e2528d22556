#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, run and test the game.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl2-dev libfreetype-dev libpng-dev
  zlib1g-dev libvorbis-dev libogg-dev libgl-dev libegl-dev libgl1-mesa-dri
  libegl-mesa0 libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth
  x11-xserver-utils fonts-vlgothic libfontconfig-dev
  clang-14 libclang-rt-14-dev llvm-14)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
