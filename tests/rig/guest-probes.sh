# Guest side (busybox sh) of the probe checks: TarnelPhotoProbe and TarnelHIDProbe against the
# emulated microscope, first with no driver bound, then with uvcvideo (loaded here with modprobe).
. ./lib.sh
. ./guest-common.sh

check "emulated microscope enumerated" start_gadget

# --- Photo probe, no driver: every interface opens and the Snap endpoint is read.
out=/tmp/photo-raw.out
t0=$(up)
(./TarnelPhotoProbe --seconds 8 --debug >$out 2>&1; echo $? >/tmp/photo-raw.rc) &
check "photo probe: readers started" wait_line $out '^STATUS Probe running' 20
sleep 1; ctl snap; sleep 1; ctl snap
i=0; while [ ! -e /tmp/photo-raw.rc ] && [ $i -lt 100 ]; do sleep 0.2; i=$((i + 1)); done
run_ms=$(ms_between "$t0" "$(up)")
show "TarnelPhotoProbe --seconds 8 --debug (exit $(cat /tmp/photo-raw.rc 2>/dev/null), $run_ms ms)" $out
check "photo probe: exit status 0" [ "$(cat /tmp/photo-raw.rc 2>/dev/null)" = 0 ]
check "photo probe: runs about 8 s" [ "$run_ms" -ge 7500 -a "$run_ms" -le 14000 ]
check "photo probe: first line" sh -c "head -n1 $out | grep -qx 'STATUS Starting photo endpoint probe VID_1B3F PID_2002 seconds=8'"
check "photo probe: interrupt endpoint 0x85 listed" grep -q \
    '^STATUS Endpoint candidate interface=0 class=0x0E subclass=0x01 pipe=1 direction=1 endpoint=0x85 type=3 maxPacket=16 interval=' $out
check "photo probe: bulk endpoint 0x81 listed" grep -q \
    '^STATUS Endpoint candidate interface=1 class=0x0E subclass=0x02 pipe=1 direction=1 endpoint=0x81 type=2 maxPacket=512 interval=' $out
check "photo probe: monitoring 0x85" grep -qx \
    'STATUS Monitoring interface=0 class=0x0E subclass=0x01 pipe=1 endpoint=0x85 maxPacket=16' $out
check "photo probe: only the interrupt endpoint is monitored" [ "$(grep -c '^STATUS Monitoring' $out)" = 1 ]
check "photo probe: running line" grep -qx 'STATUS Probe running for 8 seconds. Press Snap several times now.' $out
check "photo probe: two presses dumped" [ "$(count $out 'RAW PHOTO_IF0_EP85 size=4 02 01 00 01')" = 2 ]
check "photo probe: two releases dumped" [ "$(count $out 'RAW PHOTO_IF0_EP85 size=4 02 01 00 00')" = 2 ]
check "photo probe: two press events" [ "$(count $out 'EVENT PHOTO interface=0 endpoint=0x85')" = 2 ]
check "photo probe: last line" sh -c "tail -n1 $out | grep -qx 'STATUS Photo probe finished.'"

# --- Photo probe stopped by SIGTERM.
out=/tmp/photo-term.out
./TarnelPhotoProbe --seconds 60 >$out 2>&1 &
probe=$!
check "photo probe (SIGTERM): readers started" wait_line $out '^STATUS Probe running' 20
kill -TERM $probe
t0=$(up)
wait $probe
status=$?
stop_ms=$(ms_between "$t0" "$(up)")
show "TarnelPhotoProbe --seconds 60, SIGTERM (exit $status, stopped in $stop_ms ms)" $out
check "photo probe (SIGTERM): exit status 0" [ "$status" = 0 ]
check "photo probe (SIGTERM): stops within 1.5 s" [ "$stop_ms" -le 1500 ]
check "photo probe (SIGTERM): last line" sh -c "tail -n1 $out | grep -qx 'STATUS Photo probe finished.'"

# --- HID probe, no driver: the microscope has no input device.
out=/tmp/hid-none.out
./TarnelHIDProbe >$out 2>&1 &
probe=$!
check "HID probe (no driver): count line" wait_line $out '^STATUS HID matching device count' 20
sleep 1
kill -TERM $probe
wait $probe
status=$?
show "TarnelHIDProbe, no driver (exit $status)" $out
check "HID probe (no driver): monitoring line" grep -qx \
    'STATUS Monitoring HID devices matching VID_1B3F PID_2002. Press microscope Snap. Press Control+C to stop.' $out
check "HID probe (no driver): count 0" grep -qx 'STATUS HID matching device count: 0' $out
check "HID probe (no driver): no-interface line" grep -q '^STATUS No standard HID interface found for VID_1B3F PID_2002' $out
check "HID probe (no driver): stop line last" sh -c "tail -n1 $out | grep -qx 'STATUS HID probe stopped.'"
check "HID probe (no driver): exit status 0" [ "$status" = 0 ]

# --- With uvcvideo bound.
modprobe uvcvideo
check "uvcvideo created the video node" wait_microscope_node 20
node=$(microscope_node)

out=/tmp/photo-uvc.out
timeout 30 ./TarnelPhotoProbe --seconds 5 >$out 2>&1
status=$?
show "TarnelPhotoProbe with uvcvideo bound (exit $status)" $out
check "photo probe (uvcvideo): interface 0 refused as busy" grep -qx \
    'STATUS Could not open interface=0 class=0x0E subclass=0x01 protocol=0x00: 0xe00002c5' $out
check "photo probe (uvcvideo): interface 1 refused as busy" grep -q \
    '^STATUS Could not open interface=1 class=0x0E subclass=0x02 protocol=0x00: 0xe00002c5' $out
check "photo probe (uvcvideo): no-reader ERROR line" grep -qx \
    'ERROR No readable interrupt-IN endpoint was opened. Close camera apps, unplug/replug microscope, and retry.' $out
check "photo probe (uvcvideo): exit status 2" [ "$status" = 2 ]
check "photo probe (uvcvideo): the driver stays bound" microscope_node

# The driver reports Snap as KEY_CAMERA only while its video node is open.
sleep 100000 <"$node" &
holder=$!
sleep 1
out=/tmp/hid-uvc.out
./TarnelHIDProbe >$out 2>&1 &
probe=$!
check "HID probe (uvcvideo): count line" wait_line $out '^STATUS HID matching device count' 20
sleep 1
ctl snap
sleep 2
check "HID probe (uvcvideo): count 1" grep -qx 'STATUS HID matching device count: 1' $out
check "HID probe (uvcvideo): device line" grep -qx \
    'HID DEVICE matched VID_1B3F PID_2002 manufacturer=GENERAL product=GENERAL - UVC' $out
check "HID probe (uvcvideo): Snap press as an event with value 1" grep -q '^HID EVENT usagePage=.* value=1 time=' $out
check "HID probe (uvcvideo): Snap release as an event with value 0" grep -q '^HID EVENT usagePage=.* value=0 time=' $out
kill $holder; wait $holder 2>/dev/null
# A device plugged in later is reported too.
ctl unplug
check "HID probe (uvcvideo): video node gone after unplug" wait_microscope_gone 20
ctl plug
check "HID probe (uvcvideo): video node back after plug" wait_microscope_node 30
sleep 2
check "HID probe (uvcvideo): the replugged device is reported again" [ "$(grep -c '^HID DEVICE matched' $out)" -ge 2 ]
kill -TERM $probe
wait $probe
status=$?
show "TarnelHIDProbe with uvcvideo bound (exit $status)" $out
check "HID probe (uvcvideo): stop line last" sh -c "tail -n1 $out | grep -qx 'STATUS HID probe stopped.'"
check "HID probe (uvcvideo): exit status 0" [ "$status" = 0 ]
exit $fails
