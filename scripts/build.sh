#!/usr/bin/env bash
# Installs what is missing and builds everything into build/ (or $TARNEL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
# Silent when every package is already there.
bash scripts/install-deps.sh
build_dir=${TARNEL_BUILD_DIR:-build}
# The configure step's chatter is kept out of sight unless it fails or warns.
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT
if ! cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${TARNEL_BUILD_TYPE:-RelWithDebInfo} "$@" \
    >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  echo "build.sh: configuring $build_dir failed" >&2
  exit 1
fi
if grep -q 'CMake Warning' "$configure_log"; then cat "$configure_log" >&2; fi
cmake --build "$build_dir" -j "$(nproc)"
