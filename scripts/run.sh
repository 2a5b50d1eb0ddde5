#!/usr/bin/env bash
# Installs what is missing, builds, and starts TarnelMac. With no camera on the machine it starts
# the simulated microscope (--demo). Extra arguments go to TarnelMac.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir=${TARNEL_BUILD_DIR:-build}
args=("$@")
if [ ${#args[@]} -eq 0 ] && ! ls /dev/video* >/dev/null 2>&1; then
  args=(--demo)
fi
exec "$build_dir/bin/TarnelMac" "${args[@]}"
