#!/usr/bin/env bash
# The Windows release archive as a user gets it: made by CPack, unpacked into a folder of its own
# and run from there under Wine with nothing of the build tree on the search path, so that a file
# the archive lacks shows as a program that does not start. The encoded test signal is read back
# by Linux's own decoders.
# Usage: package_test.sh BUILD_DIR VERSION WINDOWS_RUN WINE_PREFIX CMAKE CPACK
set -euo pipefail
build="$1" version="$2" run="$3" prefix="$4" cmake="$5" cpack="$6"
work="$(mktemp -d "${TMPDIR:-/tmp}/rorovidu-package-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

# The archive the package target makes, from the same configuration and install rules, but
# without the build of the whole tree that the target runs first: the tests run on a built tree,
# and a build a test set off would rewrite files that other tests are running.
cat >"$work/cpack-config.cmake" <<CONFIG
include("$build/CPackConfig.cmake")
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALL_SCRIPTS "$build/cmake_install.cmake")
CONFIG
"$cpack" --config "$work/cpack-config.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
name="rorovidu-$version-win32"
zip="$work/out/$name.zip"
[ -f "$zip" ] || fail "no $name.zip: $(ls "$work/out")"

mkdir "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "$zip")
[ "$(ls "$work/unpacked")" = "$name" ] || fail "the archive holds more than the folder $name"
folder="$work/unpacked/$name"
expected="COPYING-libogg.txt COPYING-libvorbis.txt COPYING-mingw-w64.txt LICENSE.txt RKAFLib.dll RKLibCore.dll RoRovidu.vss readme.txt rorovidu.exe"
actual="$(cd "$folder" && ls | sort | tr '\n' ' ' | sed 's/ $//')"
[ "$actual" = "$expected" ] || fail "the archive holds: $actual; expected: $expected"
grep -q "Xiph.org Foundation" "$folder/COPYING-libvorbis.txt" || fail "COPYING-libvorbis.txt is not libvorbis's"
grep -q "Xiph.org Foundation" "$folder/COPYING-libogg.txt" || fail "COPYING-libogg.txt is not libogg's"
grep -q "winpthreads" "$folder/COPYING-mingw-w64.txt" || fail "COPYING-mingw-w64.txt lacks winpthreads"
grep -q "BSD 3-Clause" "$folder/LICENSE.txt" || fail "LICENSE.txt is not ours"
for text in "RoRovidu.vss" "入れる場所" "Where the module goes" "Windows XP SP3"; do
  grep -q "$text" "$folder/readme.txt" || fail "the readme does not say $text"
done
[ "$(head -c 3 "$folder/readme.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "the readme lacks its byte-order mark"

# Only the archive's folder: the program's own folder is where Windows looks first.
mkdir "$work/run" "$work/config"
(cd "$work/run" && env -u WINEPATH "$run" "$prefix" "$folder/rorovidu.exe" encode --quiet \
  --test-signal 2 --config-dir "$work/config" -o signal.ogg) >"$work/run.log" 2>&1 ||
  { cat "$work/run.log" >&2; fail "rorovidu.exe from the archive failed"; }
out="$work/run/signal.ogg"
[ -s "$out" ] || fail "no output"
streams="$(ffprobe -v error -show_entries stream=codec_name,channels,sample_rate -of csv=p=0 "$out")"
[ "$streams" = "vorbis,44100,2" ] || fail "ffprobe reads: $streams"
oggdec --quiet --raw -o "$work/signal.raw" "$out" || fail "oggdec cannot decode the output"
bytes="$(stat -c %s "$work/signal.raw")"
# Two seconds of 16-bit stereo at 44100 Hz, to the frame.
[ "$bytes" -eq $((2 * 44100 * 4)) ] || fail "decoded $bytes bytes, not two seconds"
echo "package_test: $name.zip unpacked and encoded two seconds from its own folder"
