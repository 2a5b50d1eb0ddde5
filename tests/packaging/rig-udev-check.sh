#!/bin/bash
# rig-udev-check.sh - the package's udev rule and its postinst/postrm against a real kernel and
# systemd-udevd: the rig's VM with the emulated 1b3f:2002 microscope (uvcvideo, evdev). Prints
# "CHECK ok" / "CHECK FAIL" lines and exits non-zero on any failure. Needs root and the rig
# (see tests/rig/run-rig-checks.sh); takes about a minute with KVM.
#
#   RIG_CACHE=~/.cache/tarnel-rig tests/packaging/rig-udev-check.sh
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
rig=${TARNEL_RIG_DIR:-$(cd "$repo/.." && pwd)/shared/rig}
export RIG_CACHE=${RIG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-rig}
[ -x "$rig/run-vm.sh" ] || { echo "rig not found at $rig (set TARNEL_RIG_DIR)" >&2; exit 2; }
mkdir -p "$RIG_CACHE/logs"

tools=$("$rig/tests/build-tools.sh") || exit 2
kver=${RIG_KVER:-$(apt-cache depends linux-image-amd64 2>/dev/null |
                   sed -n 's/^ *Depends: linux-image-\([0-9].*\)$/\1/p' | head -n1)}
oot=$RIG_CACHE/oot/$kver
[ -e "$oot/raw_gadget.ko" ] || oot=$("$rig/build-oot-modules.sh" | tail -n1) || exit 2

log=$RIG_CACHE/logs/tarnel-packaging-udev.log
"$rig/run-vm.sh" -t 600 -U -K "$oot" -o "$log" \
    -f "$rig/tests/lib.sh" -f "$repo/tests/rig/guest-common.sh" -f "$here/guest-udev.sh" \
    -f "$tools/microscope-gadget" -f "$repo/packaging/udev/70-tarnel.rules" \
    -f "$repo/packaging/debian/postinst" -f "$repo/packaging/debian/postrm" \
    -m dummy_hcd -m raw_gadget -m uvcvideo -m evdev -- 'sh guest-udev.sh' >/dev/null 2>&1
rc=$?
grep -aE '^(CHECK|INFO)' "$log"
[ $rc = 0 ] && echo PASS || echo "FAIL (exit $rc, log $log)"
exit $rc
