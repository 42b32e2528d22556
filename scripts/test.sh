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
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
# Then the loaders of outside files are fuzzed for a short fixed time
# (scripts/fuzz.sh, a clang build of its own); a crash fails the run.
cd - >/dev/null
TAMSI_SKIP_DEPS=1 bash scripts/fuzz.sh
