#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test headless (tests that need a window start their own Xvfb;
# audio uses SDL's dummy driver).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${TAMSI_TEST_BUILD:-build-test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSI_SANITIZE=ON -DTAMSI_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# Headless as in CI, whatever the caller's desktop: a test that needs a
# display starts its own.
unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
# GCC 12's runtime takes some dynamic TLS blocks (the GL driver's, here) for
# an old glibc's header and reads garbage bounds; its leak tracer then dies
# at exit after the test has passed. The blocks' pointers are not scanned.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Random play's seeds (below) follow the source tree: each submission plays
# seeds of its own, and the same tree the same run, so a red run replays
# exactly. A work tree with changes not committed, or no git, draws them.
play_seed=${TAMSI_PLAY_SEED:-}
if [ -z "$play_seed" ]; then
  tree=""
  if [ -z "$(git status --porcelain 2>/dev/null || echo dirty)" ]; then
    tree=$(git rev-parse 'HEAD^{tree}' 2>/dev/null || true)
  fi
  if [ -n "$tree" ]; then play_seed=$(( 16#${tree:0:7} )); else play_seed=$(( RANDOM * 32768 + RANDOM )); fi
fi
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
# Then random play by keys for a fixed wall-clock budget (TAMSI_PLAY_SECONDS,
# 180 by default) in TAMSI_PLAY_JOBS games at once, each on seeds of its
# own from the first (printed); a seed that fails is kept under tests/game/randomplay/ and
# replayed first by every later run. A failure fails the run after fuzzing.
play_seconds=${TAMSI_PLAY_SECONDS:-180}
play_jobs=${TAMSI_PLAY_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
play_failed=0
if [ "$play_seconds" -gt 0 ]; then
  pids=()
  for j in $(seq 1 "$play_jobs"); do
    TAMSI_PLAY_SECONDS=$play_seconds TAMSI_PLAY_SEED=$(( play_seed + 100000 * (j - 1) )) \
      ./tests_game --gtest_filter='RandomPlay.*' >"random-play-$j.log" 2>&1 &
    pids+=("$!")
  done
  for p in "${pids[@]}"; do wait "$p" || play_failed=1; done
  grep -h "^random play:" random-play-*.log || true
  if [ "$play_failed" -ne 0 ]; then
    for j in $(seq 1 "$play_jobs"); do grep -h -A3 "Failure" "random-play-$j.log" || true; done
    echo "random play failed (logs: $build/random-play-*.log)"
  fi
fi
# Then the loaders of outside files are fuzzed for a short fixed time
# (scripts/fuzz.sh, a clang build of its own); a crash fails the run.
cd - >/dev/null
TAMSI_SKIP_DEPS=1 bash scripts/fuzz.sh
exit "$play_failed"
