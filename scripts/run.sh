#!/usr/bin/env bash
# Builds the game, lays out a program folder with the demo data set and
# starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${TAMSI_RUN_BUILD:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMSI_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tamsi make_demo_data
game=${TAMSI_GAME_DIR:-$build/game}
mkdir -p "$game"
cp "$build/tamsi" "$game/"
cp engine/shaders/SampleVS.cso engine/shaders/SamplePS.cso "$game/"
"$build/make_demo_data" "$game"
cd "$game"
# A machine with no desktop (a server, a container) gets a private X server,
# and one with no sound device the silent audio driver, so the game still
# opens its window there.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=":$n"
  echo "No display found: the game runs on the private X server $DISPLAY (Xvfb)." >&2
fi
if [ -z "${SDL_AUDIODRIVER:-}" ] && [ ! -e /dev/snd ] &&
   [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] &&
   [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pipewire-0" ]; then
  export SDL_AUDIODRIVER=dummy
  echo "No sound device found: the game runs silent." >&2
fi
./tamsi "$@"
