#!/usr/bin/env bash
# Runs TarnelPhotoProbe and TarnelHIDProbe against the emulated microscope in the real-kernel rig, in two
# fresh VMs (without and with uvcvideo). Not part of ctest: it needs root, qemu and a few minutes.
#   tests/tools/probes/rig/run-in-rig.sh [build-dir]      (RIG, RIG_CACHE as for the rig; default ../shared/rig)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../../../build}" && pwd)/bin
rig=${RIG:-$here/../../../../../shared/rig}
export RIG_CACHE=${RIG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-rig}
tools=$("$rig/tests/build-tools.sh" | tail -n1)
modules=$("$rig/build-oot-modules.sh" | tail -n1)
common=(-t 240 -K "$modules" -f "$tools/microscope-gadget" -f "$rig/tests/lib.sh" -f "$here/guest-probes.sh"
        -f "$bin/TarnelPhotoProbe" -f "$bin/TarnelHIDProbe")
run() {
    local log
    log=$("$rig/run-vm.sh" "${common[@]}" "$@" 2>&1) || true
    grep -E '^(CHECK|STATUS|ERROR|RAW|EVENT|HID)' <<<"$log" || true
    grep -q '^CHECK ok' <<<"$log" && ! grep -q '^CHECK FAIL' <<<"$log"
}
failed=0
run -m dummy_hcd -m raw_gadget -- 'sh ./guest-probes.sh raw' || failed=1
run -m dummy_hcd -m raw_gadget -m uvcvideo -m evdev -- 'sh ./guest-probes.sh uvc' || failed=1
echo "$([ $failed -eq 0 ] && echo PASS || echo FAIL)"
exit $failed
