#!/usr/bin/env bash
# Installs the Debian packages a profile needs that this machine lacks (apt-get, as root or
# through sudo).
# Usage: scripts/install-packages.sh runtime|test|bench
set -euo pipefail

profile="${1:-runtime}"
packages=(g++ cmake make pkg-config binutils libvorbis-dev libogg-dev libsndfile1-dev libtag1-dev libsoxr-dev libgtk-3-dev
          libgtest-dev libgmock-dev fonts-noto-cjk)
case "$profile" in
  runtime) ;;
  test) packages+=(ffmpeg vorbis-tools flac lame sox xvfb xauth locales libxtst-dev libx11-dev) ;;
  bench) packages+=(libbenchmark-dev ffmpeg vorbis-tools time jq hyperfine valgrind) ;;
  *) echo "usage: $0 runtime|test|bench" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  [ "$status" = "install ok installed" ] || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
