#!/usr/bin/env bash
# Every C and C++ file git tracks must be as clang-format 14 writes it with the repository's
# .clang-format. Names the files that are not, and fails.
# Usage: scripts/check-format.sh   (fix with: clang-format-14 -i FILE...)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$ROROVIDU_ROOT"
format="${CLANG_FORMAT:-clang-format-14}"
command -v "$format" >/dev/null || { echo "check-format: no $format (scripts/setup.sh test installs it)" >&2; exit 1; }

mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp')
# clang-format names each file it would change in its complaints ("FILE:LINE:COL: error: ...").
status=0
report="$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 32 -P "$(rorovidu_jobs)" "$format" --style=file --dry-run --Werror 2>&1)" || status=$?
mapfile -t unformatted < <(printf '%s\n' "$report" |
  sed -nE 's/^(.+):[0-9]+:[0-9]+: (error|warning): .*/\1/p' | sort -u)
if [ "${#unformatted[@]}" -gt 0 ]; then
  echo "check-format: not formatted as .clang-format says (clang-format-14 -i FILE...):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
# A failure that names no file (a broken .clang-format, say) is no pass either.
if [ "$status" -ne 0 ]; then
  echo "check-format: $format failed:" >&2
  printf '%s\n' "$report" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
