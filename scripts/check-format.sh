#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from the repository's .clang-format.
# Fix with: git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
files=$(git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null || find app platform tools tests bench fuzz -name '*.cpp' -o -name '*.h' -o -name '*.c')
echo "$files" | xargs clang-format --dry-run -Werror
echo "formatting: $(echo "$files" | wc -l) files match .clang-format"
