#!/usr/bin/env bash
# Builds static libogg and libvorbis from Debian's own source packages, at the versions of the
# installed -dev packages, for one host and one set of compiler flags, into a prefix under CACHE.
# A prefix is keyed by the source versions, the host, the compiler and the flags, so asking again
# for the same build returns at once. The unpacked sources stay in CACHE as well.
# It installs and fetches nothing: the source packages (.dsc and the files it names) are taken
# from SOURCES (scripts/setup.sh fetches them into debian-sources/) or CACHE/downloads. Without
# them, or without a tool, it exits with status 3 and says what is missing.
#
# Usage: scripts/build-vorbis-libs.sh --cache DIR [--sources DIR] [--host native|TRIPLET]
#                                     [--flags "CFLAGS"] [--symbol-prefix PREFIX]
#                                     [--patches PATH...] [--jobs N]
# --symbol-prefix puts PREFIX before every global name the libvorbis and libvorbisenc archives
# define (and before each use of one), so builds for different processors can be linked into one
# program side by side.
# --patches applies patch files to the libvorbis source before it is built, each with patch -p1 and
# no fuzz, in the order given; a folder stands for the *.patch files in it, in lexical order. The
# patched source is a copy beside the unpacked one, so Debian's stays as it came. Patches change
# sources only: one that touches the build files (Makefile.am, configure.ac) is refused, as this
# script does not regenerate them. The key holds every patch's name and content.
# The prefix (with include/, lib/ and lib/pkgconfig/) is the last line written to stdout; all
# progress goes to stderr. CC, AR, RANLIB, NM and OBJCOPY in the environment override the tools.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

usage() {
  local text
  text="$(sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//')"
  if [ "${1:-2}" -eq 0 ]; then echo "$text"; else echo "$text" >&2; fi
  exit "${1:-2}"
}

cache="" sources="" host="native" flags="-O2" symbol_prefix="" jobs="$(rorovidu_jobs)"
patches=()
add_patches() { # a patch file, or a folder of them
  if [ -d "$1" ]; then
    local file
    while IFS= read -r file; do patches+=("$file"); done < <(
      find "$1" -maxdepth 1 -type f -name '*.patch' | LC_ALL=C sort)
  elif [ -f "$1" ]; then
    patches+=("$1")
  else
    echo "build-vorbis-libs: no patch or folder $1" >&2
    exit 2
  fi
}
while [ $# -gt 0 ]; do
  case "$1" in
    --patches)
      shift
      while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do add_patches "$1"; shift; done
      ;;
    --cache) cache="${2:?}"; shift 2 ;;
    --sources) sources="${2-}"; shift 2 ;;
    --host) host="${2:?}"; shift 2 ;;
    --flags) flags="${2-}"; shift 2 ;;
    --symbol-prefix) symbol_prefix="${2:?}"; shift 2 ;;
    --jobs) jobs="${2:?}"; shift 2 ;;
    -h|--help) usage 0 ;;
    *) usage ;;
  esac
done
[ -n "$cache" ] || usage
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"

log() { echo "build-vorbis-libs: $*" >&2; }
# Something the build needs is not on this machine: status 3, which configure explains.
lacking() { log "$*"; exit 3; }

# --- tools --------------------------------------------------------------------------------------
if [ "$host" = native ]; then
  cc="${CC:-gcc}"
  tool_prefix=""
  needed=(gcc make dpkg-dev libogg-dev libvorbis-dev)
else
  # The posix-thread flavour is the one the rest of a mingw build links with.
  cc="${CC:-$host-gcc-posix}"
  tool_prefix="$host-"
  needed=(make dpkg-dev libogg-dev libvorbis-dev)
  case "$host" in
    i686-w64-mingw32) needed+=(gcc-mingw-w64-i686-posix) ;;
    x86_64-w64-mingw32) needed+=(gcc-mingw-w64-x86-64-posix) ;;
  esac
fi
command -v dpkg-query >/dev/null || lacking "no dpkg-query: the versions come from Debian's -dev packages"
missing=()
for package in "${needed[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] || lacking "the packages ${missing[*]} are not installed"
# gcc-ar and gcc-ranlib keep link-time-optimisation objects usable inside the archives.
ar="${AR:-${tool_prefix}gcc-ar}"
ranlib="${RANLIB:-${tool_prefix}gcc-ranlib}"
if [ -n "$tool_prefix" ] && ! command -v "$ar" >/dev/null; then
  ar="${AR:-${tool_prefix}ar}" ranlib="${RANLIB:-${tool_prefix}ranlib}"
fi
nm="${NM:-${tool_prefix}nm}"
objcopy="${OBJCOPY:-${tool_prefix}objcopy}"
command -v "$cc" >/dev/null || lacking "no compiler $cc"

# --- the key ------------------------------------------------------------------------------------
source_of() { dpkg-query -W -f='${source:Package} ${source:Version}' "$1"; }
read -r ogg_pkg ogg_ver <<<"$(source_of libogg-dev)"
read -r vorbis_pkg vorbis_ver <<<"$(source_of libvorbis-dev)"
compiler="$("$cc" --version | head -n 1)"
key_text="$ogg_pkg=$ogg_ver $vorbis_pkg=$vorbis_ver host=$host cc=$compiler flags=$flags"
[ -z "$symbol_prefix" ] || key_text+=" symbol-prefix=$symbol_prefix"
# Names and contents both: a renamed patch may change the order the set applies in.
patch_key=""
if [ "${#patches[@]}" -gt 0 ]; then
  for file in "${patches[@]}"; do
    patch_key+="$(basename "$file") $(sha256sum <"$file" | cut -c1-64)"$'\n'
  done
  patch_hash="$(printf '%s' "$patch_key" | sha256sum | cut -c1-16)"
  key_text+=" patches=$patch_hash"
fi
key="$host-$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
prefix="$cache/$key"

exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ] && [ "$(cat "$prefix/.complete")" = "$key_text" ]; then
  echo "$prefix"
  exit 0
fi

# --- sources ------------------------------------------------------------------------------------
fetch_source() { # package version -> unpacked folder
  local pkg="$1" ver="$2"
  local dir="$cache/src/$pkg-$ver"
  if [ ! -f "$dir/.unpacked" ]; then
    local name="${pkg}_${ver#*:}.dsc" dsc="" folder
    for folder in ${sources:+"$sources"} "$cache/downloads"; do
      [ -f "$folder/$name" ] && { dsc="$folder/$name"; break; }
    done
    [ -n "$dsc" ] || lacking "no source package $name in ${sources:+$sources or }$cache/downloads"
    rm -rf "$dir"
    mkdir -p "$cache/src"
    dpkg-source --no-check -x "$dsc" "$dir" >&2
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}
ogg_src="$(fetch_source "$ogg_pkg" "$ogg_ver")"
vorbis_src="$(fetch_source "$vorbis_pkg" "$vorbis_ver")"

# The patched copy is made afresh each time the prefix is built, so a half-applied set from an
# interrupted run is never reused.
if [ "${#patches[@]}" -gt 0 ]; then
  patched="$cache/src/$vorbis_pkg-$vorbis_ver+$patch_hash"
  rm -rf "$patched"
  cp -a "$vorbis_src" "$patched"
  for file in "${patches[@]}"; do
    if sed -n 's/^+++ \([^[:space:]]*\).*/\1/p' "$file" |
         grep -qE '(^|/)(Makefile\.am|Makefile\.in|configure\.ac|configure)$'; then
      log "$file changes the build files; patches may change sources only"
      exit 1
    fi
    patch -d "$patched" -p1 --fuzz=0 --no-backup-if-mismatch --batch --quiet <"$file" >&2 ||
      { log "$file does not apply to $vorbis_pkg $vorbis_ver"; exit 1; }
  done
  log "applied ${#patches[@]} patches to $vorbis_pkg $vorbis_ver"
  vorbis_src="$patched"
fi

# --- build --------------------------------------------------------------------------------------
# One build folder per host, whatever the flags: a profile recorded by an instrumented build is
# found by the object files' paths, so the build that uses it must compile in the same place.
work="$cache/work/$host"
rm -rf "$work" "$prefix"
mkdir -p "$work"
configure_args=(--prefix="$prefix" --disable-shared --enable-static --with-pic)
[ "$host" = native ] || configure_args+=(--host="$host")
# Both configure scripts put their own optimisation flags in front of the caller's; CFLAGS given
# to make replaces that whole line, so the flags asked for are the only ones used.
run_logged() { # log file, command... : keeps the output quiet unless the step fails
  local logfile="$1"
  shift
  "$@" >"$logfile" 2>&1 || { tail -n 60 "$logfile" >&2; log "failed: $*"; exit 1; }
}
build_one() { # source folder, build folder, extra configure arguments...
  local src="$1" dir="$2"
  shift 2
  mkdir -p "$dir"
  cd "$dir"
  run_logged configure.log env CC="$cc" AR="$ar" RANLIB="$ranlib" CFLAGS="$flags" \
    PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" "$src/configure" "${configure_args[@]}" "$@"
  run_logged make.log make -j"$jobs" CFLAGS="$flags"
  run_logged install.log make install
  cd - >/dev/null
}
log "building $ogg_pkg $ogg_ver and $vorbis_pkg $vorbis_ver for $host with: $flags"
build_one "$ogg_src" "$work/ogg"
build_one "$vorbis_src" "$work/vorbis" --with-ogg="$prefix" --disable-docs --disable-examples \
  --disable-oggtest
if [ -n "$symbol_prefix" ]; then
  case "$flags" in
    *-flto*) log "--symbol-prefix cannot rename link-time-optimisation objects"; exit 1 ;;
  esac
  # libogg keeps its names: one copy of it serves every prefixed libvorbis. So does libvorbisfile,
  # which calls only libvorbis's public functions, whatever answers to those names.
  archives=("$prefix"/lib/libvorbis.a "$prefix"/lib/libvorbisenc.a)
  # 32-bit Windows objects spell every C name with a leading underscore; the prefix goes after it.
  case "$host" in
    i[3-6]86-*-mingw* | i[3-6]86-*-cygwin*) underscore="_" ;;
    *) underscore="" ;;
  esac
  "$nm" -g --defined-only "${archives[@]}" |
    awk -v p="$symbol_prefix" -v u="$underscore" 'NF == 3 && $2 ~ /^[A-Z]$/ {
      name = $3
      if (u != "" && substr(name, 1, 1) != u) next
      print name, u p substr(name, length(u) + 1)
    }' |
    sort -u >"$prefix/lib/symbol-prefix.map"
  [ -s "$prefix/lib/symbol-prefix.map" ] || { log "no global names found to prefix"; exit 1; }
  for archive in "${archives[@]}"; do
    "$objcopy" --redefine-syms="$prefix/lib/symbol-prefix.map" "$archive"
  done
  log "prefixed $(wc -l <"$prefix/lib/symbol-prefix.map") names with $symbol_prefix"
fi
printf '%s' "$key_text" >"$prefix/.complete"
rm -rf "$work"
[ -z "${patched:-}" ] || rm -rf "$patched"
echo "$prefix"
