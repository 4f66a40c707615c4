#!/usr/bin/env bash
# tools/check-format.sh [--fix]: every C++ file of the game, its tests, the bench, the content
# generator and the fuzz targets as the checked-in .clang-format lays it out. Lists the files that
# differ and fails; --fix formats them in place instead.
# Exits 77 (a skip for CTest) when clang-format is not installed; ./test installs it.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed: the layout is not checked"
  exit 77
fi
folders=(base app render physics scene world measures bench tests content fuzz tools/sanitizers)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- "${folders[@]}" | grep -E '\.(cpp|h)$')
else
  mapfile -t files < <(find "${folders[@]}" -name '*.cpp' -o -name '*.h' | sort)
fi
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
unformatted=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then unformatted+=("$f"); fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not laid out as .clang-format says (tools/check-format.sh --fix formats them):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "${#files[@]} files laid out as .clang-format says"
