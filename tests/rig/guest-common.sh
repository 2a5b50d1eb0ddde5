# Helpers for the guest scripts (busybox sh), sourced after the rig's lib.sh. Their variables
# start with "_": lib.sh's check() keeps its description in a plain global.

# The emulated microscope's USB device folder in sysfs.
microscope_usb() {
    for _usb in /sys/bus/usb/devices/*; do
        [ "$(cat "$_usb/idVendor" 2>/dev/null)" = 1b3f ] && [ "$(cat "$_usb/idProduct" 2>/dev/null)" = 2002 ] &&
            { echo "$_usb"; return 0; }
    done
    return 1
}

# Its location id as 8 upper-case hex digits, worked out here from sysfs so that it checks the
# code rather than repeating it: the bus number in the top byte, then one hex digit per port of
# the port path, most significant first, zero-filled.
expected_location() {
    _usb=$(microscope_usb) || return 1
    _loc=$(printf '%02X' "$(cat "$_usb/busnum")")
    for _port in $(tr . ' ' <"$_usb/devpath"); do _loc=$_loc$(printf '%X' "$_port"); done
    while [ ${#_loc} -lt 8 ]; do _loc=${_loc}0; done
    echo "$_loc"
}

# The microscope's capture node (/dev/videoN with index 0), empty when there is none.
microscope_node() {
    for _node in /sys/class/video4linux/video*; do
        # uvcvideo appends the function's name: "GENERAL - UVC: GENERAL - UVC".
        case $(cat "$_node/name" 2>/dev/null) in "GENERAL - UVC"*) ;; *) continue ;; esac
        [ "$(cat "$_node/index" 2>/dev/null)" = 0 ] && { echo "/dev/${_node##*/}"; return 0; }
    done
    return 1
}

wait_microscope_node() {  # up to $1 seconds (default 20)
    i=0
    while [ $i -lt $((${1:-20} * 5)) ]; do microscope_node >/dev/null && return 0; sleep 0.2; i=$((i + 1)); done
    return 1
}

wait_microscope_gone() {  # up to $1 seconds (default 20)
    i=0
    while [ $i -lt $((${1:-20} * 5)) ]; do microscope_node >/dev/null || return 0; sleep 0.2; i=$((i + 1)); done
    return 1
}

# wait_line FILE PATTERN SECONDS: until grep finds PATTERN in FILE.
wait_line() {
    i=0
    while [ $i -lt $(($3 * 5)) ]; do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.2; i=$((i + 1)); done
    return 1
}

# count FILE LINE: how many lines of FILE are exactly LINE.
count() { grep -cx -- "$2" "$1" 2>/dev/null; }

# Milliseconds between two readings of up().
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", (b - a) * 1000 }'; }

show() {  # show TITLE FILE: a program's output in the log, for the report
    echo "----- $1"
    cat "$2"
    echo "-----"
}

# wait_line_count FILE PATTERN N SECONDS: until FILE has at least N lines matching PATTERN.
wait_line_count() {
    i=0
    while [ $i -lt $(($4 * 5)) ]; do
        [ "$(grep -c -- "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0
        sleep 0.2
        i=$((i + 1))
    done
    return 1
}
