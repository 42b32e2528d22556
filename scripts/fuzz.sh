#!/usr/bin/env bash
# Fuzzes every loader of outside files (tests/fuzz) for a short fixed time.
#
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build folder, builds the demo data
# set and the seeds from it, replays every input kept under
# tests/fuzz/regressions/<target>/, then fuzzes each target for
# TAMSI_FUZZ_SECONDS seconds (default 15; 0 only replays). A crash, a
# sanitizer report, a leak, a hang or a runaway allocation fails the run,
# and the input that caused it is kept under tests/fuzz/regressions/<target>/
# so that every later run replays it. Commit it with the mend.
#
# TAMSI_FUZZ_ONLY=name[,name..] limits the run to some targets (fuzz_save).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ -n "${TAMSI_SKIP_DEPS:-}" ] || bash scripts/deps.sh
build=${TAMSI_FUZZ_BUILD:-build-fuzz}
seconds=${TAMSI_FUZZ_SECONDS:-15}
jobs=${TAMSI_FUZZ_BUILD_JOBS:-$(nproc)}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAMSI_FUZZ=ON -DTAMSI_TESTS=OFF -DTAMSI_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$jobs"

# The demo data set, and the seeds: its files plus the hand-made ones.
rm -rf "$build/demo" "$build/seeds"
"$build/make_demo_data" "$build/demo" >/dev/null
"$build/make_fuzz_seeds" "$build/demo" "$build/seeds"

export TAMSI_FUZZ_DATA=$root/$build/demo/data
unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

logs=$build/fuzz-logs
mkdir -p "$logs"
failed=()
ran=0
start=$(date +%s)
for bin in "$build"/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  if [ -n "${TAMSI_FUZZ_ONLY:-}" ] && [[ ",$TAMSI_FUZZ_ONLY," != *",$name,"* ]]; then continue; fi
  ran=$(( ran + 1 ))
  reg=tests/fuzz/regressions/$name
  log=$logs/$name.log
  : >"$log"

  # Every input that once failed runs again first.
  if [ -d "$reg" ] && [ -n "$(ls -A "$reg")" ]; then
    if ! "$bin" "$reg"/* >>"$log" 2>&1; then
      echo "FAIL $name: a kept input under $reg fails again (log: $log)"
      tail -n 40 "$log"
      failed+=("$name")
      continue
    fi
  fi
  [ "$seconds" -gt 0 ] || { echo "ok   $name (replayed)"; continue; }

  # The corpus grows from the seeds; a finding lands in the regressions.
  corpus=$build/corpus/$name
  mkdir -p "$corpus" "$reg"
  t0=$(date +%s)
  if "$bin" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -report_slow_units=100000 \
      -print_final_stats=1 -artifact_prefix="$reg/" "$corpus" "$build/seeds/$name" >>"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "ok   $name: ${runs:-?} runs in $(( $(date +%s) - t0 )) s"
    rmdir "$reg" 2>/dev/null || true
  else
    echo "FAIL $name: kept $(ls -t "$reg" | head -n 1) in $reg (log: $log)"
    grep -m 1 -E "^(==[0-9]+==ERROR|SUMMARY)|runtime error|Test unit written" "$log" || true
    tail -n 40 "$log"
    failed+=("$name")
  fi
done
echo "fuzzing took $(( $(date +%s) - start )) s"
# The plain summary line that ends the run, as the unit tests' does.
echo "fuzz: $(( ran - ${#failed[@]} )) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
