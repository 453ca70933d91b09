#!/usr/bin/env bash
# Runs the host program built in the MSVC mode under Wine, then reads what it wrote with Linux's
# own decoders: both must give back exactly the input's length.
# Usage: msvc_host_check.sh PROGRAM WORK_FOLDER   (ROROVIDU_WINE_RUN, ROROVIDU_WINE_PREFIX set)
set -euo pipefail
program="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

status=0
"$ROROVIDU_WINE_RUN" "$ROROVIDU_WINE_PREFIX" "$program" >host.log 2>&1 </dev/null || status=$?
cat host.log
if [ "$status" -ne 0 ]; then
  echo "the host program ended with $status (its failed checks are marked FAIL above)" >&2
  exit 1
fi
read -r frames channels < <(sed -n 's/^frames \([0-9]*\) channels \([0-9]*\).*/\1 \2/p' host.log)
if [ -z "${frames:-}" ]; then
  echo "the host program did not say how long its input was" >&2
  exit 1
fi
expected=$((frames * channels * 2))

failed=0
for file in host-plain.ogg host-riff-data.ogg; do
  by_oggdec="$(oggdec -Q -R -b 16 -e 0 -s 1 -o - "$file" | wc -c)"
  by_ffmpeg="$(ffmpeg -nostdin -v error -i "$file" -f s16le -acodec pcm_s16le - | wc -c)"
  for decoded in "oggdec:$by_oggdec" "ffmpeg:$by_ffmpeg"; do
    if [ "${decoded#*:}" -ne "$expected" ]; then
      echo "FAIL $file decoded by ${decoded%%:*}: ${decoded#*:} bytes, the input had $expected"
      failed=1
    else
      echo "ok   $file decoded by ${decoded%%:*} to the input's $expected bytes"
    fi
  done
done
exit "$failed"
