# Guest side (busybox sh) of the camera checks: the V4L2 backend and the udev monitor, through
# tarnel_rig_camera_check, against the emulated microscope (uvcvideo) and vivid. Runs with
# systemd-udevd (run-vm.sh -U), as on a desktop.
. ./lib.sh
. ./guest-common.sh
cam=./tarnel_rig_camera_check

check "emulated microscope enumerated" start_gadget
check "uvcvideo created the video node" wait_microscope_node 20
udevadm settle -t 20 2>/dev/null
LOC=$(expected_location | tr A-F a-f)
UID_EXPECTED=0x${LOC}1b3f2002
NODE=$(microscope_node)
echo "INFO microscope node $NODE, expected uniqueID $UID_EXPECTED"

# --- Enumeration.
$cam list >/tmp/list.out 2>&1
status=$?
show "list (exit $status)" /tmp/list.out
micro() { grep "^CAMERA path=$NODE " /tmp/list.out; }
check "list: exit status 0" [ "$status" = 0 ]
check "list: microscope listed" micro
check "list: uniqueID follows the location rule" sh -c "grep '^CAMERA path=$NODE ' /tmp/list.out | grep -q ' uniqueID=$UID_EXPECTED '"
check "list: modelID" sh -c "grep '^CAMERA path=$NODE ' /tmp/list.out | grep -q 'modelID=\"UVC Camera VendorID_6975 ProductID_8194\"'"
check "list: name from QUERYCAP" sh -c "grep '^CAMERA path=$NODE ' /tmp/list.out | grep -q 'name=\"GENERAL - UVC'"
echo "INFO microscope $(grep "^CAMERA path=$NODE " /tmp/list.out | sed 's/.* name=/name=/')"
check "list: microscope is external" sh -c "grep '^CAMERA path=$NODE ' /tmp/list.out | grep -q ' type=external '"
grep "^FORMAT $NODE " /tmp/list.out | cut -d' ' -f3- >/tmp/micro-formats.out
printf '%s\n' "MJPEG 640x480 fps=30-30" "MJPEG 1280x720 fps=30-30" "MJPEG 1920x1080 fps=30-30" \
    "YUYV 640x480 fps=30-30" "YUYV 320x240 fps=30-30" >/tmp/micro-formats.expected
check "list: microscope formats in the device's order with 30 fps" cmp -s /tmp/micro-formats.out /tmp/micro-formats.expected
check "list: the metadata node is no camera" sh -c "[ \$(grep -c 'name=\"GENERAL - UVC' /tmp/list.out) = 1 ]"
check "list: vivid listed" grep -q '^CAMERA .*uniqueID=v4l2:.*modelID="V4L2 vivid"' /tmp/list.out
VIVID=$(grep '^CAMERA .*modelID="V4L2 vivid"' /tmp/list.out | head -n1 | sed 's/^CAMERA path=\([^ ]*\) .*/\1/')
check "list: vivid is built in" sh -c "grep '^CAMERA path=$VIVID ' /tmp/list.out | grep -q ' type=builtin '"
check "list: every uniqueID is different" sh -c "[ \$(grep '^CAMERA' /tmp/list.out | sed 's/.* uniqueID=\([^ ]*\) .*/\1/' | sort | uniq -d | wc -l) = 0 ]"

# --- Capture: every frame is checked in the program (sizes; MJPEG decoded in full).
capture() {  # capture TITLE DEVICE FORMAT SIZE FRAMES
    title=$1; shift
    $cam capture "$@" --timeout 90 >/tmp/capture.out 2>&1
    status=$?
    show "capture $* (exit $status)" /tmp/capture.out
    if [ "$status" != 0 ]; then
        echo "----- emulator log, last stream"
        grep -E 'commit|sent|unplug|plug' /tmp/gadget.log | tail -n 12
        echo "-----"
    fi
    check "capture $title: $4 whole $2 $3 frames" [ "$status" = 0 ]
    check "capture $title: timestamps never go back" grep -q ' backwards_timestamps=0 ' /tmp/capture.out
}
# Cold start: the emulator still encodes its 1080p frames on demand, so the first frame takes
# over a second to arrive, as a real camera's may after STREAMON. The stream must wait for it.
if ! grep -q 'JPEG rings complete' /tmp/gadget.log; then
    commits=$(grep -c 'commit:' /tmp/gadget.log)
    capture "cold start" "$UID_EXPECTED" MJPEG 1920x1080 3
    # More than one commit for one capture means the stream was restarted while it waited.
    echo "INFO cold start: $(($(grep -c 'commit:' /tmp/gadget.log) - commits)) stream commit(s) for one capture;" \
        "first frame $(sed -n 's/^FRAME good=1 after=//p' /tmp/capture.out)"
fi
i=0; while ! grep -q 'JPEG rings complete' /tmp/gadget.log && [ $i -lt 120 ]; do sleep 1; i=$((i + 1)); done
echo "INFO emulator: $(grep -o 'JPEG rings complete.*' /tmp/gadget.log)"
capture microscope "$UID_EXPECTED" MJPEG 640x480 20
capture microscope "$UID_EXPECTED" MJPEG 1280x720 10
capture microscope "$UID_EXPECTED" MJPEG 1920x1080 10
capture microscope "$UID_EXPECTED" YUYV 640x480 20
capture microscope "$UID_EXPECTED" YUYV 320x240 10
VIVID_FORMAT=$(grep "^FORMAT $VIVID YUYV " /tmp/list.out | head -n1 | cut -d' ' -f4)
echo "INFO vivid node $VIVID, YUYV size $VIVID_FORMAT"
capture vivid "$VIVID" YUYV "$VIVID_FORMAT" 20

# --- The camera controller end to end on the V4L2 backend (the by-hand check program of the
# capture code, when the run copied it in): previews at most 960x540, a full-size newest frame.
if [ -x ./tarnel_v4l2_capture_check ]; then
    ./tarnel_v4l2_capture_check --device "$UID_EXPECTED" --size 1280x720 --frames 10 --out /tmp >/tmp/controller.out 2>&1
    status=$?
    show "controller on V4L2, 1280x720 (exit $status)" /tmp/controller.out
    check "controller: exit status 0" [ "$status" = 0 ]
    check "controller: previews at 960x540" grep -q '^PREVIEWS [0-9]* of 960x540 ' /tmp/controller.out
    check "controller: newest frame at full size" grep -q '^FULL 1280x720 saved ' /tmp/controller.out
fi

# --- Hotplug through the udev monitor: three unplug/plug cycles.
$cam monitor 600 >/tmp/monitor.out 2>&1 &
monitor=$!
check "monitor started" wait_line /tmp/monitor.out '^MONITOR started' 20
for cycle in 1 2 3; do
    ctl unplug
    check "hotplug $cycle: node gone" wait_microscope_gone 20
    check "hotplug $cycle: remove reported" wait_line_count /tmp/monitor.out '^HOTPLUG remove ' $cycle 20
    ctl plug
    check "hotplug $cycle: node back" wait_microscope_node 30
    check "hotplug $cycle: add reported" wait_line_count /tmp/monitor.out '^HOTPLUG add ' $cycle 20
done
sleep 2
kill -TERM $monitor
wait $monitor 2>/dev/null
show "monitor" /tmp/monitor.out
check "hotplug: three adds, all the microscope with its uniqueID" \
    [ "$(grep -c "^HOTPLUG add path=/dev/video[0-9]* uniqueID=$UID_EXPECTED type=external modelID=\"UVC Camera VendorID_6975 ProductID_8194\" name=\"GENERAL - UVC[^\"]*\"$" /tmp/monitor.out)" = 3 ]
check "hotplug: three removes carrying the record as it was" \
    [ "$(grep -c "^HOTPLUG remove path=/dev/video[0-9]* uniqueID=$UID_EXPECTED type=external modelID=\"UVC Camera VendorID_6975 ProductID_8194\" name=\"GENERAL - UVC[^\"]*\"$" /tmp/monitor.out)" = 3 ]
check "hotplug: nothing else reported (no metadata node, no vivid)" [ "$(grep -c '^HOTPLUG' /tmp/monitor.out)" = 6 ]
NODE=$(microscope_node)

# --- The cable pulled during a capture: the stream ends quietly and nothing spins.
$cam capture "$UID_EXPECTED" YUYV 640x480 1 --until-gone --timeout 60 >/tmp/gone.out 2>&1 &
capturer=$!
check "unplug during capture: streaming" wait_line /tmp/gone.out '^FRAME good=' 30
ctl unplug
wait $capturer
status=$?
show "capture --until-gone, cable pulled (exit $status)" /tmp/gone.out
check "unplug during capture: the stream ended by itself" [ "$status" = 0 ]
check "unplug during capture: no busy loop afterwards" \
    sh -c "[ \$(sed -n 's/.* idle_cpu_ms=\([0-9]*\).*/\1/p' /tmp/gone.out) -lt 200 ]"
ctl plug
check "after replug: node back" wait_microscope_node 30
udevadm settle -t 20 2>/dev/null
capture "after replug" "$UID_EXPECTED" MJPEG 640x480 10
exit $fails
