# Guest side (busybox sh) of the button tool's real-kernel run: starts the emulated microscope,
# runs TarnelUSBButtons, presses its buttons, stops the tool with SIGTERM and checks its lines.
# Environment: GADGET_OPTS (emulator options, e.g. -x), HOLD_VIDEO=1 keeps /dev/video0 open the way
# the viewer does while streaming, EXPECT_ZOOM=0 when the route cannot see zoom changes, UNPLUG=1
# pulls the cable before the stop.
. ./lib.sh
check "gadget enumerated" start_gadget $GADGET_OPTS
sleep 1
if [ "${HOLD_VIDEO:-0}" = 1 ]; then
    sleep 1000 </dev/video0 & holder=$!
fi
./TarnelUSBButtons --debug >/tmp/buttons.out 2>&1 & tool=$!
sleep 3
ctl zoom-in; sleep 1; ctl zoom-idle; sleep 1
ctl zoom-out; sleep 1; ctl zoom-idle; sleep 1
ctl snap; sleep 2
[ "${UNPLUG:-0}" = 1 ] && { ctl unplug; sleep 5; }
kill -TERM $tool
start=$(up)
wait $tool; status=$?
echo "stop took from $start to $(up)"
[ -n "${holder:-}" ] && kill $holder
echo "----- TarnelUSBButtons output (exit $status)"
cat /tmp/buttons.out
echo "-----"
check "exit status 0 after SIGTERM" [ "$status" = 0 ]
check "first line is the Starting line" sh -c 'head -n1 /tmp/buttons.out | grep -q "^STATUS Starting USB button helper VID_1B3F PID_2002"'
check "device opened" grep -q "^STATUS USB device opened." /tmp/buttons.out
check "last line is the stop line" sh -c 'tail -n1 /tmp/buttons.out | grep -qx "STATUS USB button helper stopped."'
check "one EVENT PHOTO for one snap" [ "$(grep -cx 'EVENT PHOTO' /tmp/buttons.out)" = 1 ]
if [ "${EXPECT_ZOOM:-1}" = 1 ]; then
    check "EVENT ZOOM_IN" grep -qx "EVENT ZOOM_IN" /tmp/buttons.out
    check "EVENT ZOOM_OUT" grep -qx "EVENT ZOOM_OUT" /tmp/buttons.out
fi
if [ "${UNPLUG:-0}" = 1 ]; then
    check "unplugged device reported" grep -q "^STATUS Zoom UVC GET_CUR failed: 0x" /tmp/buttons.out
    check "failures reported at most every two seconds" [ "$(grep -c 'GET_CUR failed' /tmp/buttons.out)" -le 3 ]
fi
exit $fails
