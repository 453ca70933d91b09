#!/usr/bin/env bash
# Configures the project into a fresh tree with a package manager on PATH that only records that
# it was called, and checks the outcome of one case:
#   stops       ROROVIDU_VORBIS=tuned with no sources anywhere: configure fails with the message
#               that names the set-up command (and, natively, ROROVIDU_VORBIS=system)
#   configures  ROROVIDU_VORBIS=system: the whole configure succeeds
# Either way nothing may have been installed or fetched: no call of apt-get, apt, dpkg, sudo and
# the like, and /etc/apt unchanged.
# Usage: configure_fetches_nothing_test.sh SOURCE_DIR WORK_DIR stops|configures [TOOLCHAIN_FILE]
set -euo pipefail
source_dir="$1" work="$2" expect="$3" toolchain="${4:-}"

rm -rf "$work"
mkdir -p "$work/fake-bin" "$work/empty-sources"
calls="$work/package-manager-calls"
: >"$calls"
for tool in apt-get apt apt-cache aptitude dpkg sudo su pkexec; do
  cat >"$work/fake-bin/$tool" <<FAKE
#!/bin/sh
echo "$tool \$*" >>"$calls"
exit 1
FAKE
  chmod +x "$work/fake-bin/$tool"
done
etc_before="$(find /etc/apt -printf '%p %s %T@\n' 2>/dev/null | sort)"

args=(-S "$source_dir" -B "$work/build" -DROROVIDU_VORBIS_CACHE="$work/empty-cache"
      -DROROVIDU_VORBIS_SOURCES="$work/empty-sources")
[ -z "$toolchain" ] || args+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
case "$expect" in
  stops) args+=(-DROROVIDU_VORBIS=tuned) ;;
  configures) args+=(-DROROVIDU_VORBIS=system) ;;
  *) echo "unknown case $expect" >&2; exit 2 ;;
esac
status=0
PATH="$work/fake-bin:$PATH" cmake "${args[@]}" >"$work/configure.log" 2>&1 || status=$?

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
# CMake wraps its messages; join the lines before looking for words.
text="$(tr '\n' ' ' <"$work/configure.log" | tr -s ' ')"
case "$expect" in
  stops)
    [ "$status" -ne 0 ] || fail "configure succeeded without any sources"
    if [ -n "$toolchain" ]; then setup="scripts/setup.sh windows"; else setup="scripts/setup.sh"; fi
    [[ $text == *"run $setup "* ]] || fail "the message does not name '$setup'"
    [[ $text == *"-DROROVIDU_VORBIS_SOURCES=DIR"* ]] || fail "the message does not name ROROVIDU_VORBIS_SOURCES"
    [[ $text == *"no source package libogg_"* ]] || fail "the message does not say which source is missing"
    if [ -z "$toolchain" ]; then
      [[ $text == *"-DROROVIDU_VORBIS=system"* ]] || fail "the message does not offer ROROVIDU_VORBIS=system"
    fi
    [ "$(grep -c 'CMake Error' "$work/configure.log")" -eq 1 ] || fail "more than one error"
    ;;
  configures)
    [ "$status" -eq 0 ] || fail "configure failed ($status)"
    ;;
esac
[ ! -s "$calls" ] || fail "configure ran a package manager: $(tr '\n' ';' <"$calls")"
[ "$(find /etc/apt -printf '%p %s %T@\n' 2>/dev/null | sort)" = "$etc_before" ] ||
  fail "configure changed /etc/apt"
if [ "$failed" -ne 0 ]; then
  echo "--- configure's output:" >&2
  cat "$work/configure.log" >&2
  exit 1
fi
echo "ok: $expect"
