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
exec ./tamsi "$@"
