# Guest side of the rig run (QEMU, see ../../../../../shared/rig): the shipping V4L2 path
# against vivid and the emulated microscope, then an unplug while the controller streams.
# Run from the host with run-capture-check.sh.
. ./lib.sh
check "emulated microscope enumerated" start_gadget
for i in $(seq 1 40); do [ -c /dev/video1 ] && break; sleep 0.25; done
command -v udevadm >/dev/null && udevadm settle
echo "-- default choice (the microscope), MJPEG 640x480"
./tarnel_v4l2_capture_check --size 640x480 --frames 5 --out /out; rc=$?
check "microscope previews" test $rc -eq 0
cp /out/capture-check.png /out/microscope.png 2>/dev/null
echo "-- vivid by unique id"
vivid=$(./tarnel_v4l2_capture_check --frames 0 | grep "CAMERA " | grep vivid | cut -d'|' -f3 | tr -d ' ')
echo "vivid id: $vivid"
./tarnel_v4l2_capture_check --device "$vivid" --size 640x480 --frames 5 --out /out; rc=$?
check "vivid previews" test $rc -eq 0
cp /out/capture-check.png /out/vivid.png 2>/dev/null
echo "-- unplug while streaming; the monitor reports it"
( ./tarnel_v4l2_capture_check --size 640x480 --frames 3 --watch 25 > /tmp/watch.txt 2>&1; echo "exit $?" >> /tmp/watch.txt ) &
for i in $(seq 1 120); do grep -q "^FULL" /tmp/watch.txt && break; sleep 0.5; done
ctl unplug; sleep 4; ctl plug; sleep 6
for i in $(seq 1 60); do grep -q "^exit" /tmp/watch.txt && break; sleep 0.5; done
cat /tmp/watch.txt
check "unplug reported" grep -q "^DISCONNECTED" /tmp/watch.txt
check "plug reported" grep -q "^CONNECTED" /tmp/watch.txt
check "no crash after the unplug" grep -q "^exit 0" /tmp/watch.txt
exit $fails
