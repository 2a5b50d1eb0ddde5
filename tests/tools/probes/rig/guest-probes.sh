# Guest side of run-in-rig.sh (busybox sh): both probes against the emulated microscope.
# $1 = "raw": without uvcvideo, so the photo probe can claim the video control interface;
# $1 = "uvc": uvcvideo and evdev bound, the HID probe sees the Snap button's input device.
. ./lib.sh
start_gadget || { echo "CHECK FAIL : gadget enumerated"; exit 1; }

if [ "$1" = raw ]; then
    ./TarnelPhotoProbe --seconds 6 --debug > /tmp/photo.out 2>&1 & p=$!
    sleep 2.5
    ctl snap; sleep 0.5; ctl raw 02 01 00 01
    wait $p; status=$?
    cat /tmp/photo.out
    check "photo probe exit 0" [ $status -eq 0 ]
    check "interface 0 endpoint 0x85 monitored" grep -q "STATUS Monitoring interface=0 class=0x0E subclass=0x01 pipe=1 endpoint=0x85 maxPacket=16" /tmp/photo.out
    check "press packet dumped" grep -q "RAW PHOTO_IF0_EP85 size=4 02 01 00 01" /tmp/photo.out
    check "release packet dumped" grep -q "RAW PHOTO_IF0_EP85 size=4 02 01 00 00" /tmp/photo.out
    check "press gives an event" grep -q "EVENT PHOTO interface=0 endpoint=0x85" /tmp/photo.out
    check "last line" [ "$(tail -n1 /tmp/photo.out)" = "STATUS Photo probe finished." ]

    ./TarnelPhotoProbe --seconds 100 > /tmp/photo2.out 2>&1 & p=$!
    sleep 2; kill -TERM $p; wait $p; status=$?
    check "photo probe stops on SIGTERM with 0" [ $status -eq 0 ]
    check "stopped run finishes" grep -q "STATUS Photo probe finished." /tmp/photo2.out
else
    ./TarnelPhotoProbe --seconds 5 > /tmp/photo.out 2>&1; status=$?
    cat /tmp/photo.out
    check "photo probe exit 2 while uvcvideo holds the interfaces" [ $status -eq 2 ]
    check "held interface reported busy" grep -q "STATUS Could not open interface=0 class=0x0E subclass=0x01 protocol=0x00: 0xe00002c5" /tmp/photo.out
    check "video stream still there" [ -c /dev/video0 ]

    ./TarnelHIDProbe > /tmp/hid.out 2>&1 & p=$!
    sleep 2
    sleep 4 < /dev/video0 & v=$!   # uvcvideo reads the status endpoint only while the node is open
    sleep 1; ctl snap; sleep 1
    wait $v
    ctl unplug; sleep 1; ctl plug; wait_gadget_configured 2; sleep 2
    kill -TERM $p; wait $p; status=$?
    cat /tmp/hid.out
    check "HID probe exit 0 on SIGTERM" [ $status -eq 0 ]
    check "one matching device" grep -q "STATUS HID matching device count: 1" /tmp/hid.out
    check "Snap press as consumer Snapshot" grep -q "HID EVENT usagePage=0x000C usage=0x0065 type=2 value=1 time=" /tmp/hid.out
    check "Snap release" grep -q "HID EVENT usagePage=0x000C usage=0x0065 type=2 value=0 time=" /tmp/hid.out
    check "replugged device reported again" [ "$(grep -c 'HID DEVICE matched VID_1B3F PID_2002 manufacturer=GENERAL product=GENERAL - UVC' /tmp/hid.out)" -eq 2 ]
    check "last line" [ "$(tail -n1 /tmp/hid.out)" = "STATUS HID probe stopped." ]
fi
exit $fails
