# Shared by the benchmark scripts; sourced, not run.
#   ROROVIDU_BENCH_BUILD  build folder with bin/rorovidu and the benchmark tools (default build-bench)
#   ROROVIDU_BENCH_DATA   where the generated inputs live (default <build>/bench-data)
#   ROROVIDU_BENCH_OUT    where encodes and result files go (default <build>/bench-out)

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(dirname "$BENCH_DIR")
# rorovidu_jobs (ROROVIDU_JOBS or every processor)
source "$REPO_DIR/scripts/lib.sh"
BUILD_DIR=${ROROVIDU_BENCH_BUILD:-$REPO_DIR/build-bench}
DATA_DIR=${ROROVIDU_BENCH_DATA:-$BUILD_DIR/bench-data}
OUT_DIR=${ROROVIDU_BENCH_OUT:-$BUILD_DIR/bench-out}
BIN_DIR=$BUILD_DIR/bin
ROROVIDU=$BIN_DIR/rorovidu

# GNU time, not the shell keyword: only it reports the peak resident set.
GNU_TIME=/usr/bin/time

die() {
  echo "${0##*/}: $*" >&2
  exit 1
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || die "needs $tool (Debian: apt-get install $(package_of "$tool"))"
  done
}

package_of() {
  case $1 in
    /usr/bin/time) echo time ;;
    oggenc | oggdec | ogginfo) echo vorbis-tools ;;
    ffmpeg | ffprobe) echo ffmpeg ;;
    *) echo "$1" ;;
  esac
}

need_rorovidu() {
  [[ -x $ROROVIDU ]] || die "no $ROROVIDU; build it first (bench/run does)"
  "$ROROVIDU" encode --help >/dev/null 2>&1 || die "$ROROVIDU has no working 'encode' command yet"
}

# The bench preset's settings, in the tree ROROVIDU_BENCH_BUILD names.
configure_bench_tree() {
  mkdir -p "$BUILD_DIR"
  (cd "$REPO_DIR" && cmake --preset bench -B "$BUILD_DIR")
}

# Builds only the tools a script needs, so a half-done file elsewhere does not stop the benchmarks.
build_targets() {
  if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
    configure_bench_tree >/dev/null || die "cmake configure failed"
  fi
  cmake --build "$BUILD_DIR" -j"$(rorovidu_jobs)" --target "$@" >"$BUILD_DIR/bench-build.log" 2>&1 ||
    die "building $* failed; see $BUILD_DIR/bench-build.log"
}

now_ns() { date +%s%N; }

# median VALUE... : the middle value, or the mean of the two middle ones.
median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {
    if (NR == 0) exit 1
    if (NR % 2) printf "%.6f\n", v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratio A B [digits]
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-3}" 'BEGIN { if (b == 0) print "nan"; else printf "%.*f\n", d, a / b }'; }

# measure NAME CMD... : runs CMD once under GNU time and prints "wall_s cpu_s maxrss_kib".
# Wall time comes from the nanosecond clock, since GNU time rounds it to 10 ms.
measure() {
  local name=$1 stats start end
  shift
  stats=$(mktemp)
  start=$(now_ns)
  "$GNU_TIME" -f '%U %S %M' -o "$stats" "$@" >/dev/null 2>"$OUT_DIR/$name.stderr" ||
    die "$name failed: $* (see $OUT_DIR/$name.stderr)"
  end=$(now_ns)
  awk -v w=$((end - start)) '{ printf "%.6f %.2f %d\n", w / 1e9, $1 + $2, $3 }' "$stats"
  rm -f "$stats"
}

# Results go to stdout for people and, as KEY=VALUE lines, to a file that bench/run summarises.
record() {
  local file=$1 key=$2 value=$3
  echo "$key=$value" >>"$file"
}

file_size() { stat -c %s "$1"; }

# The nominal bitrate of the identification header, in bits per second.
nominal_bitrate() {
  LC_ALL=C ogginfo "$1" | awk '/^Nominal bitrate:/ { printf "%d\n", $3 * 1000 + 0.5; exit }'
}
