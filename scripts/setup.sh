#!/usr/bin/env bash
# Everything a build needs from outside the repository, in one place: installs the Debian
# packages the profiles need, then fetches Debian's source packages of libogg and libvorbis (the
# versions of the installed -dev packages) into debian-sources/, where configure finds them for
# the tuned build. Configure itself installs and fetches nothing.
# Usage: scripts/setup.sh [PROFILE...]   runtime (the default), test, bench, windows, package
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

"$ROROVIDU_ROOT/scripts/install-packages.sh" "$@"

log() { echo "setup: $*" >&2; }

# A fresh Debian machine lists only binary packages; mirror its deb entries as deb-src entries.
enable_deb_src() {
  local dir=/etc/apt/sources.list.d
  if grep -qsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list \
       "$dir"/*.list "$dir"/*.sources; then
    return 0
  fi
  # Entries in either format, each mirrored in its own: deb822 stanzas and one-line entries.
  local stanzas="" lines="" file
  for file in "$dir"/*.sources; do
    [ -f "$file" ] && stanzas+="$(sed -E 's/^Types:.*$/Types: deb-src/' "$file")"$'\n\n'
  done
  for file in /etc/apt/sources.list "$dir"/*.list; do
    [ -f "$file" ] && lines+="$(sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file")"$'\n'
  done
  [[ $stanzas == *[![:space:]]* || $lines == *[![:space:]]* ]] ||
    { log "no deb entries to mirror as deb-src"; exit 1; }
  if [[ $stanzas == *[![:space:]]* ]]; then
    log "enabling deb-src entries in $dir/rorovidu-deb-src.sources"
    printf '%s' "$stanzas" | as_root tee "$dir/rorovidu-deb-src.sources" >/dev/null
  fi
  if [[ $lines == *[![:space:]]* ]]; then
    log "enabling deb-src entries in $dir/rorovidu-deb-src.list"
    printf '%s' "$lines" | as_root tee "$dir/rorovidu-deb-src.list" >/dev/null
  fi
  apt_get update -qq
}

# fetch_source BINARY-PACKAGE: the source package it was built from, at its installed version.
fetch_source() {
  local pkg ver
  read -r pkg ver <<<"$(dpkg-query -W -f='${source:Package} ${source:Version}' "$1")"
  local dsc="$ROROVIDU_SOURCES_DIR/${pkg}_${ver#*:}.dsc"
  # Present means the .dsc and every file it names: an interrupted fetch is fetched again.
  if [ -f "$dsc" ] && awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $3 }' \
       "$dsc" | (cd "$ROROVIDU_SOURCES_DIR" && xargs -r ls >/dev/null 2>&1); then
    return 0
  fi
  enable_deb_src
  log "fetching the source package $pkg $ver into $ROROVIDU_SOURCES_DIR"
  mkdir -p "$ROROVIDU_SOURCES_DIR"
  # The source lists may be older than the package lists: refresh once, then fail loudly.
  (cd "$ROROVIDU_SOURCES_DIR" && apt-get source --download-only "$pkg=$ver" >&2) ||
    { apt_get update -qq &&
      (cd "$ROROVIDU_SOURCES_DIR" && apt-get source --download-only "$pkg=$ver" >&2); }
}
fetch_source libogg-dev
fetch_source libvorbis-dev
