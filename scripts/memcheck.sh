#!/usr/bin/env bash
# valgrind's memcheck on the program as shipped (build/): one encode into each class and the
# inspection of both results. Any memory error, or a block definitely lost, fails the run.
# Usage: scripts/memcheck.sh [BUILD_DIR]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$here/build}/bin/rorovidu"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings"

memcheck() {
  local name="$1"
  shift
  if valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
       --suppressions="$here/scripts/sanitizers/valgrind.supp" \
       --errors-for-leak-kinds=definite --log-file="$work/$name.log" "$@" >"$work/$name.out"; then
    local lost
    lost="$(grep -E 'definitely lost:|All heap blocks were freed' "$work/$name.log" | sed 's/^==[0-9]*== *//')"
    echo "memcheck $name: $(grep -E 'ERROR SUMMARY' "$work/$name.log" | sed 's/^==[0-9]*== //'); $lost"
  else
    echo "memcheck $name: FAILED" >&2
    cat "$work/$name.log" >&2
    return 1
  fi
}

memcheck encode-ogg "$bin" encode --quiet --config-dir "$work/settings" --test-signal 2 \
  -o "$work/signal.ogg"
memcheck encode-riff "$bin" encode --quiet --config-dir "$work/settings" --test-signal 2 --riff \
  -o "$work/signal.wav"
memcheck info-ogg "$bin" info --config-dir "$work/settings" "$work/signal.ogg"
memcheck info-riff "$bin" info --config-dir "$work/settings" "$work/signal.wav"
memcheck info-module "$bin" info --config-dir "$work/settings"
