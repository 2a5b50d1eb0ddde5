# Guest side (busybox sh) of the button tool checks: TarnelUSBButtons against the emulated
# microscope, driven by its control commands, stopped with SIGTERM.
# Environment:
#   GADGET_OPTS  emulator options (-x: unit 5 is an extension unit; -i 0x0b: auto-update)
#   DRIVER       raw (uvcvideo not loaded) or uvc
#   ZOOM         the zoom route the tool must choose: raw, xu or brightness
#   EXPECT_ZOOM  1 when zoom changes must become events; 0 when the driver caches the value
#   PHASES       the runs, in order: "raw" (no driver), "free" (nobody holds the video node),
#                "held" (the node held open) and "stream" (the V4L2 backend streams MJPEG from the
#                node meanwhile, as the viewer does)
#   UNPLUG       1: the last run pulls the cable before the stop
. ./lib.sh
. ./guest-common.sh

check "emulated microscope enumerated" start_gadget $GADGET_OPTS
LOC=$(expected_location)
echo "INFO microscope at $(microscope_usb), location 0x$LOC"
if [ "$DRIVER" = uvc ]; then
    check "uvcvideo created the video node" wait_microscope_node 20
fi

# A location no attached device has.
timeout 20 ./TarnelUSBButtons --location 0x0F000000 >/tmp/wrong-location.out 2>&1
status=$?
show "TarnelUSBButtons --location 0x0F000000 (exit $status)" /tmp/wrong-location.out
check "unknown location: ERROR line with 0xe00002f0" \
    grep -qx "ERROR Cannot open USB device VID_1B3F PID_2002 location=0x0F000000: 0xe00002f0" /tmp/wrong-location.out
check "unknown location: exit status 2" [ "$status" = 2 ]

run_tool() {  # run_tool PHASE UNPLUG
    phase=$1 unplug=$2 out=/tmp/buttons-$1.out holder=
    if [ "$phase" = held ]; then
        sleep 100000 <"$(microscope_node)" &
        holder=$!
        sleep 1
    elif [ "$phase" = stream ]; then
        ./tarnel_rig_camera_check capture "$(microscope_node)" MJPEG 640x480 1000000 --timeout 40 >/tmp/stream.out 2>&1 &
        holder=$!
        check "stream: frames flowing before the tool starts" wait_line /tmp/stream.out '^FRAME good=' 30
    fi
    ./TarnelUSBButtons --vid 0x1B3F --pid 0x2002 --location "0x$LOC" --debug >"$out" 2>&1 &
    tool=$!
    check "$phase: device opened" wait_line "$out" '^STATUS USB device opened' 20
    check "$phase: Snap reader set up" wait_line "$out" '^STATUS Photo' 10
    sleep 1
    ctl zoom-in; sleep 1; ctl zoom-idle; sleep 1
    ctl zoom-out; sleep 1; ctl zoom-idle; sleep 1
    ctl snap; sleep 2
    if [ "$DRIVER" = uvc ]; then
        check "$phase: uvcvideo keeps its video node while the tool runs" microscope_node
    fi
    if [ "$unplug" = 1 ]; then
        ctl unplug
        sleep 5
        check "$phase: the tool keeps running after the cable is pulled" kill -0 $tool
    fi
    kill -TERM $tool
    t0=$(up)
    wait $tool
    status=$?
    stop_ms=$(ms_between "$t0" "$(up)")
    if [ "$phase" = stream ]; then
        wait $holder
        show "capture beside the tool" /tmp/stream.out
        check "stream: no broken frame while the tool ran" grep -q '^CAPTURE done good=[1-9][0-9]* bad=0 streaming=1 ' /tmp/stream.out
    elif [ -n "$holder" ]; then
        kill $holder
        wait $holder 2>/dev/null
    fi
    show "TarnelUSBButtons, $phase (exit $status, stopped in $stop_ms ms)" "$out"

    check "$phase: exit status 0 after SIGTERM" [ "$status" = 0 ]
    check "$phase: stops within 1.5 s of SIGTERM" [ "$stop_ms" -le 1500 ]
    check "$phase: first line is the Starting line" sh -c "head -n1 $out | grep -qx \
'STATUS Starting USB button helper VID_1B3F PID_2002 location=0x$LOC poll=50ms photo=1'"
    check "$phase: opened line" grep -qx 'STATUS USB device opened. Polling physical Zoom+/Zoom- UVC control.' "$out"
    check "$phase: last line is the stop line" sh -c "tail -n1 $out | grep -qx 'STATUS USB button helper stopped.'"
    check "$phase: no ERROR line" sh -c "! grep -q '^ERROR' $out"
    case $ZOOM in
        raw) check "$phase: zoom polled with raw GET_CUR" grep -q '^STATUS Zoom.*raw UVC GET_CUR' "$out" ;;
        xu) check "$phase: zoom polled through the driver's extension unit" grep -q '^STATUS Zoom.*extension unit' "$out" ;;
        brightness) check "$phase: zoom polled through the driver's brightness control" \
                        grep -q '^STATUS Zoom.*brightness' "$out" ;;
    esac
    check "$phase: first reading 31 00 dumped" grep -qx 'RAW ZOOM 31 00' "$out"
    if [ "$EXPECT_ZOOM" = 1 ]; then
        check "$phase: RAW ZOOM 33 00 on Zoom+" grep -qx 'RAW ZOOM 33 00' "$out"
        check "$phase: one EVENT ZOOM_IN" [ "$(count "$out" 'EVENT ZOOM_IN')" = 1 ]
        check "$phase: one EVENT ZOOM_OUT" [ "$(count "$out" 'EVENT ZOOM_OUT')" = 1 ]
    else
        check "$phase: no zoom events from a cached control" sh -c "! grep -q '^EVENT ZOOM' $out"
        check "$phase: the cached control is named in a STATUS line" grep -q '^STATUS .*cached' "$out"
    fi
    case $phase in
        raw)
            check "raw: interrupt endpoint opened" \
                grep -qx 'STATUS Photo interrupt endpoint opened: pipe=1 maxPacket=16 mode=async' "$out"
            check "raw: async read submitted" grep -qx 'STATUS Photo async read submitted. Press physical Snap.' "$out"
            check "raw: press packet dumped" grep -qx 'RAW PHOTO result=0x00000000 size=4 02 01 00 01' "$out"
            check "raw: release packet dumped" grep -qx 'RAW PHOTO result=0x00000000 size=4 02 01 00 00' "$out"
            check "raw: one EVENT PHOTO for one Snap click" [ "$(count "$out" 'EVENT PHOTO')" = 1 ] ;;
        held | stream)
            check "$phase: Snap followed on the driver's input device" grep -q '^STATUS Photo.*/dev/input/event' "$out"
            check "$phase: one EVENT PHOTO for one Snap click" [ "$(count "$out" 'EVENT PHOTO')" = 1 ] ;;
        free)
            # uvcvideo reads the interrupt endpoint only while its video node is open.
            echo "INFO free: EVENT PHOTO lines without a holder of the video node: $(count "$out" 'EVENT PHOTO')" ;;
    esac
    if [ "$unplug" = 1 ]; then
        check "$phase: the pulled cable is reported as a failed GET_CUR" grep -q '^STATUS Zoom UVC GET_CUR failed: 0x' "$out"
        check "$phase: failures reported at most every two seconds" [ "$(grep -c 'GET_CUR failed' "$out")" -le 4 ]
    else
        check "$phase: no failed GET_CUR" sh -c "! grep -q 'GET_CUR failed' $out"
    fi
}

last=
for phase in $PHASES; do last=$phase; done
for phase in $PHASES; do
    run_tool "$phase" "$([ "$phase" = "$last" ] && echo "${UNPLUG:-0}" || echo 0)"
done
if [ "$DRIVER" = uvc ] && [ "${UNPLUG:-0}" != 1 ]; then
    check "uvcvideo still bound after the tool" microscope_node
fi
exit $fails
