#!/usr/bin/env bash
# Installs the Debian packages a profile needs that this machine lacks (apt-get, as root or
# through sudo).
# Usage: scripts/install-packages.sh runtime|test|bench|windows
set -euo pipefail

profile="${1:-runtime}"
packages=(g++ cmake make pkg-config binutils libvorbis-dev libogg-dev libsndfile1-dev libtag1-dev libsoxr-dev libgtk-3-dev
          libgtest-dev libgmock-dev fonts-noto-cjk help2man)
case "$profile" in
  runtime) ;;
  test) packages+=(ffmpeg vorbis-tools flac lame sox xvfb xauth locales libxtst-dev libx11-dev
                  clang-14 libclang-rt-14-dev valgrind) ;;
  bench) packages+=(libbenchmark-dev ffmpeg vorbis-tools time jq hyperfine valgrind) ;;
  # The 32-bit Windows target: cross compilers, Wine to run what they build, the tools that
  # unpack Debian's sources of libogg and libvorbis, and a display for the dialog.
  windows) packages+=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
                      wine wine32:i386 dpkg-dev locales xvfb xauth xdotool imagemagick ffmpeg
                      vorbis-tools) ;;
  *) echo "usage: $0 runtime|test|bench|windows" >&2; exit 2 ;;
esac

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
refresh=no
if [ "$profile" = windows ]; then
  # wine32 is an i386 package, and a fresh machine knows only its own architecture. (The source
  # packages of the Windows libraries are scripts/build-vorbis-libs.sh's business.)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
    refresh=yes
  fi
fi

missing=()
for package in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
  refresh=yes
fi
if [ "$refresh" = yes ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
