#!/usr/bin/env bash
# Links as the mingw g++ driver would, but with lld in its MinGW mode instead of GNU ld: GNU ld
# cannot export the members of objects compiled in the MSVC C++ ABI. The driver prints the
# linker command it would run (-###); that command, without the GNU LTO plug-in, goes to lld.
# Usage: scripts/mingw-lld-link.sh LLD G++ ARGUMENTS...   (CMake's linker launcher)
set -euo pipefail
lld="$1"
shift
# The driver would hand collect2 the contents of CMake's response files in temporary files of its
# own that are gone once -### returns: spread them here instead.
command=()
for word in "$@"; do
  if [[ "$word" == @* && -f "${word#@}" ]]; then
    eval "command+=($(<"${word#@}"))"
  else
    command+=("$word")
  fi
done
line="$("${command[@]}" -### 2>&1 | grep -E '^ [^ ]*collect2(\.exe)? ' | head -n 1)" || true
if [ -z "$line" ]; then
  # Not a link the driver hands to collect2 (a bare -### fails, for one): run it as it is.
  exec "${command[@]}"
fi
eval "words=($line)"
arguments=()
skip=no
for word in "${words[@]:1}"; do
  if [ "$skip" = yes ]; then
    skip=no
    continue
  fi
  case "$word" in
    -plugin) skip=yes ;;
    -plugin-opt=*) ;;
    # lld's MinGW mode keeps no state stack; CMake pushes one only around --whole-archive.
    --push-state) ;;
    --pop-state) arguments+=(--no-whole-archive) ;;
    *) arguments+=("$word") ;;
  esac
done
exec "$lld" "${arguments[@]}"
