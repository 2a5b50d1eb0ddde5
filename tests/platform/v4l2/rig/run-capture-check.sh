#!/bin/sh
# Host side: boots the rig with vivid and the emulated microscope and runs the guest script.
# Needs the rig's cache (RIG_CACHE, default ~/.cache/tarnel-rig) with its tools and modules built,
# and tarnel_v4l2_capture_check built in BUILD (default build/bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
rig=${RIG:-$here/../../../../../shared/rig}
export RIG_CACHE=${RIG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-rig}
bin=${BUILD:-$here/../../../../build/bin}
kver=$(ls "$RIG_CACHE/oot" | grep -v build | head -n1)
out=${OUT:-$(mktemp -d)}
"$rig/run-vm.sh" -t 600 -U -K "$RIG_CACHE/oot/$kver" -m dummy_hcd -m raw_gadget -m uvcvideo -m evdev \
    -m 'vivid n_devs=1 node_types=0x1 num_inputs=1 input_types=0x0' \
    -f "$RIG_CACHE/build/microscope-gadget" -f "$rig/tests/lib.sh" -f "$bin/tarnel_v4l2_capture_check" \
    -f "$here/guest-capture-check.sh" -O "$out" -- 'sh guest-capture-check.sh'
echo "frames saved in $out"
