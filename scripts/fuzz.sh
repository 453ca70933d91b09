#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, every library instrumented) and runs each
# for SECONDS, side by side. A crash, a leak, undefined behaviour or a failed check fails the run
# and leaves the input that caused it in build-fuzz/fuzz-artifacts/.
# Usage: scripts/fuzz.sh SECONDS [TARGET...]
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
here="$ROROVIDU_ROOT"
seconds="${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}"
shift
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(profile_fuzz wav_input_fuzz inspection_fuzz track_info_fuzz encode_fuzz)
jobs="$(rorovidu_jobs)"
build="$here/build-fuzz"

(cd "$here" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}")

export LSAN_OPTIONS="suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
run_one() {
  local target="$1" corpus="$build/fuzz-corpus/$1" log="$build/fuzz-logs/$1.log"
  mkdir -p "$corpus/seeds" "$corpus/found" "$(dirname "$log")"
  "$build/bin/$target" -write_seeds="$corpus/seeds"
  # Only the input fuzzer reaches libsndfile. Its leaks are unwound in full, as in
  # scripts/sanitize.sh, so that the suppressions can tell a block libsndfile lost from one of
  # ours; the others keep the quick unwinder, which runs them seven times as fast.
  local asan=""
  [ "$target" != wav_input_fuzz ] || asan="fast_unwind_on_malloc=0"
  # Each run is capped in time and memory, so a hang or a runaway allocation is a failure too.
  if ASAN_OPTIONS="$asan" "$build/bin/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
       "$corpus/found" "$corpus/seeds" >"$log" 2>&1; then
    local stats
    stats="$(grep -E '^#[0-9]+.*(DONE|pulse)' "$log" | tail -1 || true)"
    echo "$target: ok after ${seconds}s: $stats"
  else
    echo "$target: FAILED (log $log, input in $artifacts/)"
    grep -E 'ERROR|SUMMARY|fuzz:|runtime error' "$log" | head -5
    return 1
  fi
}

failed=0
pids=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
  run_one "$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit "$failed"
