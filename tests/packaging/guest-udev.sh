# Guest side (busybox sh, under systemd-udevd) of the package's udev check: with the microscope
# already plugged in, installing the rule and running the package's postinst must tag its USB
# device and its Snap input device "uaccess" at once, and nothing else; removing the rule and
# running postrm leaves the next event untagged.
. ./lib.sh
. ./guest-common.sh

tagged() {  # tagged SYSFS_PATH: the tags of the device's last event name uaccess (TAGS keeps old ones)
    udevadm info -q property -p "$1" 2>/dev/null | grep '^CURRENT_TAGS=' | grep -q ':uaccess:'
}
snap_input() {  # the microscope's input event device, as a sysfs path
    for _ev in /sys/class/input/event*; do
        _dev=$(readlink -f "$_ev")
        case $_dev in */$(basename "$(microscope_usb)")/*) echo "$_dev"; return 0 ;; esac
    done
    return 1
}
others() {  # every other input event device and USB device
    for _ev in /sys/class/input/event*; do
        _dev=$(readlink -f "$_ev"); [ "$_dev" = "$(snap_input)" ] || echo "$_dev"
    done
    for _usb in /sys/bus/usb/devices/usb*; do echo "$(readlink -f "$_usb")"; done
}

check "emulated microscope enumerated" start_gadget
check "uvcvideo created the video node" wait_microscope_node 20
udevadm settle -t 20 2>/dev/null
USB=$(readlink -f "$(microscope_usb)")
INPUT=$(snap_input)
echo "INFO microscope $USB, Snap input $INPUT"
check "the microscope has an input event device" [ -n "$INPUT" ]
check "no uaccess before the rule is installed" eval '! tagged "$USB"'

mkdir -p /usr/lib/udev/rules.d
cp 70-tarnel.rules /usr/lib/udev/rules.d/
sh ./postinst configure
status=$?
udevadm settle -t 20 2>/dev/null
check "postinst exits 0" [ "$status" = 0 ]
check "postinst: the USB device is tagged uaccess" tagged "$USB"
check "postinst: the Snap input device is tagged uaccess" tagged "$INPUT"
for dev in $(others); do
    check "untouched: $dev" eval '! tagged "$dev"'
done

rm /usr/lib/udev/rules.d/70-tarnel.rules
sh ./postrm remove
status=$?
check "postrm exits 0" [ "$status" = 0 ]
udevadm trigger --action=change "$USB"
udevadm settle -t 20 2>/dev/null
check "after postrm the next event leaves the USB device untagged" eval '! tagged "$USB"'

echo "INFO $fails failed check(s)"
[ "$fails" = 0 ]
