# Guest side (busybox sh) of the release check: TarnelMac offscreen on the real V4L2 backend and
# udev monitor (run-vm.sh -U) lets go of the microscope's video node at once when the cable is
# pulled, not only when the next camera starts. Measured on /proc: from the unplug command until
# the process holds no /dev/video* descriptor at all, in two rounds. Beside it, the image-control
# value stored for the camera in TARNEL.ini is set on the device at launch and again after each
# plug-in, even when another program (v4l2-ctl) changed it in between.
. ./lib.sh
. ./guest-common.sh

check "emulated microscope enumerated" start_gadget $GADGET_OPTS
check "uvcvideo created the video node" wait_microscope_node 20
udevadm settle -t 30
mkdir -p /tmp/rt /tmp/home
chmod 700 /tmp/rt
export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/rt QT_QPA_PLATFORM=offscreen

# The camera's group as the application names it, with a brightness stored there that the
# device does not start with.
stored=77
group=$(./tarnel_rig_controls_check group "$(microscope_node)" | sed -n 's|^GROUP CameraControls/||p')
echo "INFO control group: $group"
check "controls: the camera's group is named" [ -n "$group" ]
mkdir -p "$HOME/.config/TARNEL"
printf '[CameraControls]\n%s\\brightness=%s\n' "$group" "$stored" >"$HOME/.config/TARNEL/TARNEL.ini"
brightness() { v4l2-ctl -d "$(microscope_node)" --get-ctrl brightness 2>/dev/null | sed -n 's/^brightness: //p'; }
wait_brightness() {  # wait_brightness VALUE SECONDS
    i=0
    while [ $i -lt $(($2 * 5)) ]; do [ "$(brightness)" = "$1" ] && return 0; sleep 0.2; i=$((i + 1)); done
    echo "INFO brightness is $(brightness), not $1"
    return 1
}

commits() { grep -c 'commit:' /tmp/gadget.log; }
wait_commits() {  # wait_commits N SECONDS: until the emulator has seen N stream commits
    i=0
    while [ $i -lt $(($2 * 5)) ]; do [ "$(commits)" -ge "$1" ] && return 0; sleep 0.2; i=$((i + 1)); done
    return 1
}
# The app's descriptors that point at a video node, removed or not ("/dev/video0 (deleted)").
# One ls for all of them: under emulation every process started costs tens of milliseconds,
# and the poll below must stay much finer than the 2 s it checks.
video_fds() { ls -l /proc/$app/fd 2>/dev/null | grep -o '/dev/video[^ ]*'; }
holds_video() { video_fds >/dev/null; }

./TarnelMac >/tmp/app.out 2>&1 &
app=$!
check "app: starts streaming from the microscope" wait_commits 1 90
sleep 2
check "app: holds a video node while streaming" holds_video
check "controls: the stored brightness is set at launch" wait_brightness $stored 10

for round in 1 2; do
    v4l2-ctl -d "$(microscope_node)" --set-ctrl brightness=50
    check "round $round: brightness changed by another program" wait_brightness 50 5
    # The unplug counts from when the kernel has dropped the node (the emulator takes its own
    # time to pull the cable after the command); both are reported.
    t0=$(up)
    ctl unplug
    gone= released=
    i=0
    while [ $i -lt 200 ] && [ -z "$released" ]; do  # up to about 10 s, so a late release shows how late
        [ -z "$gone" ] && ! microscope_node >/dev/null && gone=$(up)
        holds_video || released=$(up)
        [ -n "$released" ] || sleep 0.05
        i=$((i + 1))
    done
    [ -n "$gone" ] || gone=$(up)
    if [ -n "$released" ]; then
        ms=$(ms_between "$gone" "$released")
        [ "$ms" -ge 0 ] || ms=0
        echo "INFO round $round: node gone $(ms_between "$t0" "$gone") ms after the unplug command;" \
            "no video node held $ms ms after that"
        check "round $round: video node let go within 2 s of the unplug" [ "$ms" -le 2000 ]
    else
        echo "INFO round $round: still holding $(video_fds) 10 s after the unplug command"
        check "round $round: video node let go within 2 s of the unplug" false
    fi
    check "round $round: app keeps running" kill -0 $app
    n=$(commits)
    ctl plug
    check "round $round: node back" wait_microscope_node 30
    check "round $round: app streams again by itself" wait_commits $((n + 1)) 90
    sleep 2
    check "round $round: app holds the new node" holds_video
    check "round $round: the stored brightness is set again after the plug-in" wait_brightness $stored 10
done

kill -TERM $app
wait $app
status=$?
show "TarnelMac output (exit $status)" /tmp/app.out
check "app: quits through its normal teardown on SIGTERM (exit 0)" [ "$status" = 0 ]
exit $fails
