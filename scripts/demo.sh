#!/usr/bin/env bash
# Encodes a few seconds of a generated signal into both output classes and inspects the results.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$here/build/bin/rorovidu"
out="$here/build/demo"
# A settings folder of the demo's own, so the user's Encoder.cfg is neither read nor written.
settings="$out/settings"
seconds=8
mkdir -p "$out" "$settings"

section() {
  printf '\n== %s\n' "$*"
}

section "The encoder module"
"$bin" info --config-dir "$settings"

section "Settings the encodings use (from $settings)"
"$bin" settings --show --config-dir "$settings"

section "Encoding $seconds s of the built-in test signal"
"$bin" encode --config-dir "$settings" --test-signal "$seconds" -o "$out/test-signal.ogg"
"$bin" encode --config-dir "$settings" --test-signal "$seconds" --riff -o "$out/test-signal.wav"

section "Plain Ogg Vorbis: $out/test-signal.ogg"
"$bin" info --config-dir "$settings" "$out/test-signal.ogg"

section "RIFF-wrapped Ogg Vorbis: $out/test-signal.wav"
"$bin" info --config-dir "$settings" "$out/test-signal.wav"

section "Done"
echo "The two files are in $out:"
ls -l "$out/test-signal.ogg" "$out/test-signal.wav"
echo "test-signal.ogg plays in any Ogg Vorbis player; test-signal.wav holds the same stream in a"
echo "RIFF wrapper ('rorovidu unwrap' takes it out). Encode your own files with: $bin encode FILE..."
