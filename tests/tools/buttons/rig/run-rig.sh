#!/usr/bin/env bash
# Runs TarnelUSBButtons against the emulated microscope in the real-kernel rig, one fresh VM per
# variant: raw USB (no uvcvideo), and through uvcvideo with unit 5 as an extension unit, as a
# processing unit that auto-updates, and as a cached processing unit while the video node is held
# open (Snap only). Optional for CI: a few minutes under TCG.
# Usage: run-rig.sh <TarnelUSBButtons binary> [rig folder]   (RIG_CACHE as for the rig)
set -uo pipefail
tool=${1:?usage: run-rig.sh <TarnelUSBButtons> [rig folder]}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rig=${2:-$here/../../../../../shared/rig}
export RIG_CACHE=${RIG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-rig}
oot=$(bash "$rig/build-oot-modules.sh" | tail -n1)
build=$(bash "$rig/tests/build-tools.sh" | tail -n1)
failed=0
run() {  # run <name> <modules...> -- <environment for the guest script>
    local name=$1; shift
    local modules=()
    while [ "$1" != -- ]; do modules+=(-m "$1"); shift; done
    shift
    if bash "$rig/run-vm.sh" -K "$oot" "${modules[@]}" -f "$build/microscope-gadget" -f "$rig/tests/lib.sh" \
        -f "$here/guest-buttons.sh" -f "$tool" -- "$* sh guest-buttons.sh" >"$RIG_CACHE/buttons-$name.log" 2>&1; then
        echo "PASS $name"
    else
        echo "FAIL $name (log: $RIG_CACHE/buttons-$name.log)"
        failed=$((failed + 1))
    fi
}
run raw dummy_hcd raw_gadget -- UNPLUG=1
run uvc-xu dummy_hcd raw_gadget uvcvideo evdev -- UNPLUG=1 GADGET_OPTS=-x
run uvc-pu-autoupdate dummy_hcd raw_gadget uvcvideo evdev -- "GADGET_OPTS='-i 0x0b'"
run uvc-pu-cached dummy_hcd raw_gadget uvcvideo evdev -- HOLD_VIDEO=1 EXPECT_ZOOM=0
exit $failed
