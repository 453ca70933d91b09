#!/usr/bin/env bash
# Installs the Debian packages the named profiles need that this machine lacks (apt-get, as root
# or through sudo). scripts/setup.sh runs this, then fetches the sources the build needs.
# Usage: scripts/install-packages.sh PROFILE...   (runtime, test, bench, windows, package)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

packages=(g++ cmake make pkg-config binutils libvorbis-dev libogg-dev libsndfile1-dev libtag1-dev libsoxr-dev libgtk-3-dev
          libgtest-dev libgmock-dev fonts-noto-cjk help2man
          # dpkg-source unpacks Debian's sources of libogg and libvorbis for the tuned build.
          dpkg-dev)
add_i386=no
[ $# -gt 0 ] || set -- runtime
for profile in "$@"; do
  case "$profile" in
    runtime) ;;
    test) packages+=(ffmpeg vorbis-tools flac lame sox parallel rsync xvfb xauth locales libxtst-dev
                    libx11-dev clang-14 libclang-rt-14-dev valgrind clang-format-14) ;;
    bench) packages+=(libbenchmark-dev ffmpeg vorbis-tools time jq hyperfine valgrind) ;;
    # The 32-bit Windows target: cross compilers, Wine to run what they build and a display for
    # the dialog, with a font made to the widths of the one its template names.
    windows) packages+=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
                        wine wine32:i386 locales xvfb xauth xdotool imagemagick ffmpeg vorbis-tools
                        fonts-horai-umefont
                        # clang in its MSVC mode and lld: the classes in Microsoft's C++ ABI.
                        clang-14 lld-14)
             add_i386=yes ;;
    # The Debian package: lintian checks it, and its test reads the binaries it holds (file),
    # installs it without root where need be (fakeroot) and reads what it encodes (ogginfo).
    package) packages+=(lintian file fakeroot vorbis-tools) ;;
    *) echo "usage: $0 runtime|test|bench|windows|package..." >&2; exit 2 ;;
  esac
done

refresh=no
# wine32 is an i386 package, and a fresh machine knows only its own architecture.
if [ "$add_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  refresh=yes
fi

mapfile -t missing < <(missing_packages "${packages[@]}" | sort -u)
[ "${#missing[@]}" -eq 0 ] || refresh=yes
if [ "$refresh" = yes ]; then
  apt_get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
