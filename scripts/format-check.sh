#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says,
# and names the files. `bash scripts/format-check.sh --fix` lays them out.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
command -v clang-format >/dev/null || { echo "format-check: clang-format is not installed (scripts/setup-machine.sh)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over every file; it names a file at each place it would change.
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "format-check: ${#files[@]} files laid out as .clang-format says"
  exit 0
fi
echo "format-check: not laid out as .clang-format says (bash scripts/format-check.sh --fix):" >&2
sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/  \1/p' <<<"$report" | sort -u >&2
exit 1
