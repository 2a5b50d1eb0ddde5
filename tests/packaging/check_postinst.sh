#!/usr/bin/env bash
# Runs the package's postinst against a stand-in udevadm that lists two USB devices and records
# every trigger: only the listed microscope (matched by vendor AND product) and the input devices
# below it may be re-triggered, never a whole subsystem or every device of the vendor.
#   check_postinst.sh POSTINST WORK_DIR
set -uo pipefail

postinst=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work/bin"
cat >"$work/bin/udevadm" <<'FAKE'
#!/bin/sh
echo "$*" >>"$UDEVADM_LOG"
case "$*" in
*--dry-run*)
    # What a real udevadm lists for these matches: only devices with both ids.
    case "$*" in *idVendor=1b3f*idProduct=2002* | *idProduct=2002*idVendor=1b3f*)
        echo /sys/devices/pci0000:00/usb1/1-1 ;;
    esac ;;
esac
FAKE
chmod +x "$work/bin/udevadm"

export UDEVADM_LOG=$work/calls
: >"$UDEVADM_LOG"
PATH=$work/bin:$PATH sh "$postinst" configure
status=$?

faults=0
fault() {
    echo "FAULT: $*"
    faults=$((faults + 1))
}
[ "$status" = 0 ] || fault "postinst exited $status"
grep -q '^control --reload' "$UDEVADM_LOG" || fault "postinst does not reload the rules"
triggers=$(grep '^trigger' "$UDEVADM_LOG" | grep -v -- '--dry-run')
[ -n "$triggers" ] || fault "postinst triggers nothing"
while IFS= read -r call; do
    case "$call" in
    "trigger --action=change /sys/devices/pci0000:00/usb1/1-1") ;;
    "trigger --action=change --subsystem-match=input --parent-match=/sys/devices/pci0000:00/usb1/1-1") ;;
    *) fault "unexpected trigger: udevadm $call" ;;
    esac
done <<<"$triggers"
grep -q -- '--parent-match=/sys/devices/pci0000:00/usb1/1-1' <<<"$triggers" \
    || fault "the microscope's input devices are not re-triggered"

# Without udevadm the package still installs.
PATH=/nonexistent /bin/sh "$postinst" configure || fault "postinst fails without udevadm"

echo "$faults fault(s)"
[ "$faults" = 0 ]
