#!/usr/bin/env bash
# Makes the Debian package from a tree on Debian's shared libvorbis (build-system/, the system
# preset) and checks it as a user's machine would see it:
#   - lintian reports no error (its warnings are printed);
#   - every library a binary in it links comes from the package itself or from a package its
#     Depends names;
#   - dpkg installs it into a fresh root whose package database holds only the packages its
#     Depends names, at this machine's versions (so an unmet dependency stops the installation);
#   - rorovidu, started inside that root (a chroot holding just the files the programs load),
#     encodes a test signal into a stream that ogginfo reads, on the system's libvorbis;
#   - purging it leaves the root as it was before.
# Usage: scripts/test-debian-package.sh [BUILD_DIR]   (the tree must be built; see
#        scripts/test-system-vorbis.sh)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build="$(cd "${1:-$ROROVIDU_ROOT/build-system}" && pwd)"
log() { echo "test-debian-package: $*" >&2; }
fail() { log "FAILED: $*"; exit 1; }

for tool in cpack lintian file objdump ogginfo unshare chroot; do
  command -v "$tool" >/dev/null || fail "no $tool here (scripts/setup.sh package installs what it needs)"
done
[ "$(id -u)" -eq 0 ] || command -v fakeroot >/dev/null ||
  fail "no fakeroot here (scripts/setup.sh package installs it)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"

# Without root, dpkg runs under fakeroot and the chroot in a user namespace of its own.
if [ "$(id -u)" -eq 0 ]; then
  as_dpkg_root=()
  as_chroot_root=()
else
  as_dpkg_root=(fakeroot)
  as_chroot_root=(--user --map-root-user)
fi

# --- the package ---------------------------------------------------------------------------------
rm -f "$build"/rorovidu_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$build"/rorovidu_*_amd64.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single rorovidu_VERSION_amd64.deb"
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
[ "$(basename "$deb")" = "rorovidu_${version}_amd64.deb" ] || fail "the package is named $(basename "$deb")"
log "made $deb"

# --- lintian ---------------------------------------------------------------------------------------
lintian_status=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
sed 's/^/  lintian: /' "$work/lintian.log" >&2
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

# --- contents --------------------------------------------------------------------------------------
dpkg-deb -x "$deb" "$work/contents"
for path in usr/bin/rorovidu usr/lib/rorovidu/RoRovidu.vss usr/lib/rorovidu/libRKLibCore.so \
            usr/lib/rorovidu/libRKAFLib.so usr/lib/rorovidu/libvssuser.so \
            usr/lib/rorovidu/libvssuser_gtk.so usr/share/man/man1/rorovidu.1.gz \
            usr/share/bash-completion/completions/rorovidu usr/share/doc/rorovidu/copyright \
            usr/share/doc/rorovidu/changelog.gz; do
  [ -f "$work/contents/$path" ] || fail "the package has no /$path"
done

# --- Depends ---------------------------------------------------------------------------------------
# Package names only: "libc6 (>= 2.34), libsoxr0" -> libc6 libsoxr0.
depends="$(dpkg-deb -f "$deb" Depends)"
mapfile -t depends_names < <(tr ',' '\n' <<<"$depends" | sed -E 's/^ *([^ (|]+).*/\1/' | grep .)
mapfile -t elves < <(find "$work/contents" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' _ {} \; -print)
[ "${#elves[@]}" -ge 6 ] || fail "found only ${#elves[@]} ELF files in the package"
library_cache="$(ldconfig -p)"
for elf in "${elves[@]}"; do
  for needed in $(objdump -p "$elf" | awk '$1 == "NEEDED" { print $2 }'); do
    [ -z "$(find "$work/contents" -name "$needed")" ] || continue
    path="$(awk -v n="$needed" '$1 == n && /x86-64/ { print $NF; exit }' <<<"$library_cache")"
    [ -n "$path" ] || fail "${elf#"$work/contents"} needs $needed, which this machine lacks"
    # dpkg knows a library by the path its package gave it, which the links may hide.
    owner="$( (dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path") | sed -n '1s/[,:] .*//p')"
    # The package a binary linking the library must depend on, as the owner's symbols or shlibs
    # file says (libtag.so.1 is in libtag1v5-vanilla, and binaries depend on libtag1v5).
    wanted="$( (dpkg-query --control-show "$owner" symbols 2>/dev/null || true) |
      awk -v n="$needed" '$1 == n { print $2; exit }')"
    [ -n "$wanted" ] || wanted="$( (dpkg-query --control-show "$owner" shlibs 2>/dev/null || true) |
      awk -v n="$needed" '$1 ".so." $2 == n { print $3; exit }')"
    [ -n "$wanted" ] || wanted="${owner%%:*}"
    printf '%s\n' "${depends_names[@]}" | grep -qx "$wanted" ||
      fail "${elf#"$work/contents"} needs $needed, so $wanted, which Depends ($depends) leaves out"
  done
done
# Opened at run time, so no binary names it.
printf '%s\n' "${depends_names[@]}" | grep -qx libsoxr0 || fail "Depends leaves out libsoxr0"

# --- a fresh root ----------------------------------------------------------------------------------
# Its package database knows only the packages the package depends on, as this machine has them.
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" \
  "$root/tmp" "$root/proc" "$root/etc"
: >"$root/var/lib/dpkg/available"
for name in "${depends_names[@]}"; do
  # With wine32 installed, several libraries are there for i386 too.
  dpkg-query -s "$name:$(dpkg --print-architecture)" >>"$root/var/lib/dpkg/status" 2>/dev/null ||
    dpkg-query -s "$name" >>"$root/var/lib/dpkg/status"
  echo >>"$root/var/lib/dpkg/status"
done
# The files the programs load, and what the maintainer scripts dpkg runs inside the root call.
runtime=(/bin/sh /sbin/ldconfig)
for elf in "${elves[@]}" /bin/sh; do
  runtime+=($(ldd "$elf" | awk '/=> \// { print $3 } /^[[:space:]]*\/[^ ]*ld-linux/ { print $1 }'))
done
for file in $(printf '%s\n' "${runtime[@]}" | sort -u); do
  mkdir -p "$root$(dirname "$file")"
  cp -L "$file" "$root$file"
done
ldconfig -r "$root"
snapshot() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -printf '%p %y %m %s\n' | sort); }
before="$(snapshot)"

# --- install, run, purge ---------------------------------------------------------------------------
"${as_dpkg_root[@]}" dpkg --root="$root" --log=/dev/null --force-not-root -i "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "dpkg could not install the package into a fresh root"; }
[ -x "$root/usr/bin/rorovidu" ] || fail "installing put no /usr/bin/rorovidu in the root"

inside() {
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp \
    unshare "${as_chroot_root[@]}" --mount --pid --fork --mount-proc="$root/proc" chroot "$root" "$@"
}
inside /usr/bin/rorovidu --version >"$work/version.txt" 2>&1 ||
  { cat "$work/version.txt" >&2; fail "the installed rorovidu --version failed"; }
grep -q "the system's shared build" "$work/version.txt" ||
  fail "the installed program does not run on the system's libvorbis: $(cat "$work/version.txt")"
inside /usr/bin/rorovidu encode --quiet --config-dir /tmp/settings --test-signal 2 \
  -o /tmp/signal.ogg >"$work/encode.log" 2>&1 ||
  { cat "$work/encode.log" >&2; fail "the installed rorovidu could not encode"; }
ogginfo "$root/tmp/signal.ogg" >"$work/ogginfo.log" 2>&1 ||
  { cat "$work/ogginfo.log" >&2; fail "ogginfo cannot read what the installed rorovidu wrote"; }
rm -rf "$root/tmp/signal.ogg" "$root/tmp/settings"
log "installed into a fresh root, encoded there: $(grep -m1 'Playback length' "$work/ogginfo.log" | xargs)"

"${as_dpkg_root[@]}" dpkg --root="$root" --log=/dev/null --force-not-root --purge rorovidu \
  >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "dpkg could not purge the package"; }
after="$(snapshot)"
[ "$after" = "$before" ] || fail "purging left the root changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head)"
! ls "$root/var/lib/dpkg/info/rorovidu".* >/dev/null 2>&1 || fail "dpkg still holds files of rorovidu"
! grep -qx "Package: rorovidu" "$root/var/lib/dpkg/status" || fail "dpkg still lists rorovidu"
log "purged: the root is as it was"
