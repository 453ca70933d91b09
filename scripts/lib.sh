# What the scripts under scripts/ (and ./run.sh, ./test.sh) share; sourced, not run.
#   ROROVIDU_JOBS  how many compilers and tests run side by side (default: every processor)

# The repository's top folder, wherever the sourcing script lives.
ROROVIDU_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Where scripts/setup.sh puts Debian's source packages of libogg and libvorbis, and where
# configure looks for them (ROROVIDU_VORBIS_SOURCES in cmake/VorbisLibraries.cmake).
ROROVIDU_SOURCES_DIR="$ROROVIDU_ROOT/debian-sources"

rorovidu_jobs() {
  if [ -n "${ROROVIDU_JOBS:-}" ]; then
    echo "$ROROVIDU_JOBS"
  else
    nproc 2>/dev/null || echo 2
  fi
}

# as_root COMMAND...: runs COMMAND as root, through sudo unless this already is root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# missing_packages PACKAGE...: prints those of PACKAGE... that are not installed, one a line.
missing_packages() {
  local package status
  for package in "$@"; do
    status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
    [ "$status" = "install ok installed" ] || echo "$package"
  done
}
