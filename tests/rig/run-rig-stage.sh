#!/usr/bin/env bash
# The real-kernel stage of CI: every rig scenario on the binaries of one build, each in a fresh
# VM. A scenario that fails is run once more in a new VM and reported as flaky when the second
# run passes; a second failure fails the stage.
# Usage: tests/rig/run-rig-stage.sh [BUILD_DIR]   (default: $TARNEL_BUILD_DIR or build)
# The rig keeps its downloads and builds (Debian kernel, out-of-tree modules, udev) in RIG_CACHE,
# outside the clone, so later runs reuse them. Without hardware virtualisation the VMs run under
# TCG emulation: slower, but the same checks.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:-${TARNEL_BUILD_DIR:-build}}
export RIG_CACHE=${RIG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-rig}
mkdir -p "$RIG_CACHE"
if grep -qw -E 'vmx|svm' /proc/cpuinfo && [ -w /dev/kvm ]; then
    echo "rig stage: hardware virtualisation available, VMs run under KVM"
else
    echo "rig stage: no hardware virtualisation, VMs run under TCG emulation"
fi
started=$(date +%s)
status=0
for scenario in buttons-raw buttons-uvc buttons-autoupdate buttons-xu probes camera controls app release; do
    if ! bash tests/rig/run-rig-checks.sh -B "$build" "$scenario"; then
        echo "rig stage: $scenario failed once, running it again in a fresh VM"
        if bash tests/rig/run-rig-checks.sh -B "$build" "$scenario"; then
            echo "rig stage: FLAKY $scenario (passed on the second run)"
        else
            status=1
        fi
    fi
done
echo "rig stage: $(($(date +%s) - started)) s, exit $status"
exit "$status"
