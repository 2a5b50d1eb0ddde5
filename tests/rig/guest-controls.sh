# Guest side (busybox sh) of the image-control checks: the V4L2 control code, through
# tarnel_rig_controls_check, against the emulated microscope (uvcvideo) and vivid, judged by
# v4l2-ctl's view of the same nodes: what is listed, that a set value reads back, and that a
# change made by another program (v4l2-ctl) arrives as an event, flags included.
. ./lib.sh
. ./guest-common.sh
ctl=./tarnel_rig_controls_check

check "emulated microscope enumerated" start_gadget
check "uvcvideo created the video node" wait_microscope_node 20
NODE=$(microscope_node)
VIVID=
for n in /sys/class/video4linux/video*; do
    [ "$(cat "$n/name" 2>/dev/null)" = "vivid-000-vid-cap" ] && VIVID=/dev/${n##*/}
done
echo "INFO microscope node $NODE, vivid node $VIVID"

# --- The microscope: its processing unit offers brightness.
$ctl list "$NODE" >/tmp/micro.out 2>&1
status=$?
show "list microscope (exit $status)" /tmp/micro.out
check "microscope: list exit status 0" [ "$status" = 0 ]
check "microscope: brightness listed with the driver's range" grep -q '^CONTROL key=brightness type=int min=0 max=255 ' /tmp/micro.out
$ctl set "$NODE" brightness 42 >/tmp/micro-set.out 2>&1
status=$?
show "set microscope brightness (exit $status)" /tmp/micro-set.out
check "microscope: brightness set" grep -q '^SET brightness 42 result=ok' /tmp/micro-set.out
check "microscope: v4l2-ctl reads the value back" sh -c "v4l2-ctl -d $NODE --get-ctrl brightness | grep -q 'brightness: 42'"

# --- vivid: many user controls, gain governed by automatic gain.
$ctl list "$VIVID" >/tmp/vivid.out 2>&1
status=$?
show "list vivid (exit $status)" /tmp/vivid.out
v4l2-ctl -d "$VIVID" --list-ctrls-menus >/tmp/vivid-ctl.out 2>&1
show "v4l2-ctl --list-ctrls-menus" /tmp/vivid-ctl.out
check "vivid: list exit status 0" [ "$status" = 0 ]
for key in brightness contrast saturation hue gain_automatic gain; do
    check "vivid: $key listed under v4l2-ctl's name" sh -c "grep -q '^CONTROL key=$key ' /tmp/vivid.out && grep -q '^ *$key ' /tmp/vivid-ctl.out"
done
# Every control v4l2-ctl names is listed with that name; compound controls (arrays, areas)
# are not enumerated, as no widget could show them.
missing=0
for key in $(sed -nE 's/^ *([a-z0-9_]+) 0x[0-9a-f]+ \((int|bool|menu|intmenu|button|int64|bitmask|str) *\).*/\1/p' \
                 /tmp/vivid-ctl.out); do
    grep -q "^CONTROL key=$key " /tmp/vivid.out || { echo "INFO not listed: $key"; missing=$((missing + 1)); }
done
check "vivid: every plain control v4l2-ctl lists is listed with the same key" [ "$missing" = 0 ]
check "vivid: gain is inactive while automatic gain is on" grep -q '^CONTROL key=gain .* flags=.*inactive' /tmp/vivid.out

$ctl set "$VIVID" contrast 77 >/tmp/vivid-set.out 2>&1
show "set vivid contrast" /tmp/vivid-set.out
check "vivid: contrast set and read back" grep -q '^VALUE contrast 77' /tmp/vivid-set.out
check "vivid: v4l2-ctl reads contrast back" sh -c "v4l2-ctl -d $VIVID --get-ctrl contrast | grep -q 'contrast: 77'"
$ctl set "$VIVID" brightness 999 >/tmp/vivid-range.out 2>&1
show "set vivid brightness out of range" /tmp/vivid-range.out
check "vivid: an out-of-range value is refused or clamped, never taken" sh -c "! grep -q '^VALUE brightness 999' /tmp/vivid-range.out"

# --- Events: changes made by another program arrive, with the flags they change.
$ctl watch "$VIVID" 8 >/tmp/watch.out 2>&1 &
watcher=$!
wait_line /tmp/watch.out WATCHING 10
v4l2-ctl -d "$VIVID" --set-ctrl brightness=99
v4l2-ctl -d "$VIVID" --set-ctrl gain_automatic=0
wait_line /tmp/watch.out '^EVENT gain .*inactive=0' 6
wait $watcher
show "watch vivid" /tmp/watch.out
check "events: brightness set elsewhere arrives" grep -q '^EVENT brightness value=99 ' /tmp/watch.out
check "events: automatic gain off arrives" grep -q '^EVENT gain_automatic value=0 ' /tmp/watch.out
check "events: gain becomes adjustable" grep -q '^EVENT gain .*inactive=0' /tmp/watch.out

exit $fails
