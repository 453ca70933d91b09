#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine in a prefix of the build tree's own; the build's
# CMAKE_CROSSCOMPILING_EMULATOR. Usage: scripts/windows-run.sh PREFIX PROGRAM [ARGUMENTS...]
#
# The prefix is made on first use. Wine's helper processes (wineserver, services) keep the output
# handles of whoever starts them, so a build step or ctest would wait on them for seconds, or for
# ever: they are started here first with nothing but /dev/null, and the server lingers a few
# minutes so that the next program finds it running.
set -euo pipefail

prefix="$(realpath -m "$1")"  # Wine wants it absolute
shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: they would be offered for download on the prefix's first start.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The module is made for a Japanese Windows: Wine takes its ANSI code page (932) from the locale,
# which is compiled into the prefix so that the machine need not have it.
export LOCPATH="$prefix/locale"
locale=ja_JP.UTF-8

mkdir -p "$prefix"
{
  flock 9
  if [ ! -f "$LOCPATH/$locale/LC_CTYPE" ]; then
    mkdir -p "$LOCPATH"
    localedef -i ja_JP -f UTF-8 "$LOCPATH/$locale" 9>&- ||
      { echo "windows-run.sh: cannot build the $locale locale (package locales)" >&2; exit 1; }
  fi
  export LC_ALL="$locale"
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1 9>&-
    wineserver -w 9>&-
  fi
  # Status 0 only when no server was running, so only then are the services started.
  # The helpers must not inherit the lock either, or it would be held for as long as they live.
  if wineserver -p300 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
  # The dialog's font has no Wine counterpart; without a substitute its Japanese texts show as
  # empty boxes. regedit reads UTF-16 with a byte-order mark. The prefix keeps the copy it took,
  # so that a prefix made before the substitutes changed takes the new ones. The server runs by
  # now and keeps what regedit tells it.
  reg="$prefix/rorovidu-fonts.reg"
  if ! { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$here/windows-fonts.reg"; } |
      cmp -s - "$reg"; then
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$here/windows-fonts.reg"; } >"$reg.new"
    wine regedit /S "$reg.new" </dev/null >/dev/null 2>&1 9>&-
    mv "$reg.new" "$reg"
  fi
} 9>"$prefix.lock"

# Now and then (about one run in a hundred, when many run side by side) the Wine process itself dies
# of SIGSEGV as the program exits, after its work is done and reported. A Windows program's own
# faults never look like that: Wine catches them and the program ends with status 5. Only that
# crash of Wine is retried, once.
status=0
wine "$@" || status=$?
if [ "$status" -eq 139 ]; then
  echo "windows-run.sh: Wine crashed (SIGSEGV) running $1; running it once more" >&2
  status=0
  wine "$@" || status=$?
fi
exit "$status"
