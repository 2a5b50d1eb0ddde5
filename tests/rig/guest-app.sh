# Guest side (busybox sh) of the application check: TarnelMac on the offscreen platform, on the
# real V4L2 backend and udev monitor (run-vm.sh -U), with the emulated microscope and
# TarnelUSBButtons beside it. What the app does with the stream is read off the device (the
# emulator logs every stream commit; /proc shows which nodes the app holds); what it does with
# the buttons comes from its "tarnel.buttons" and "tarnel.view" traces (QT_LOGGING_RULES), the processes in /proc
# and the files in the save folder.
# Environment:
#   GADGET_OPTS     emulator options; -x (unit 5 an extension unit) lets uvcvideo pass the zoom
#                   register through to the button tool
#   SNAPSHOT_CHECK  1: a Snap press must also leave a full-resolution JPEG in the save folder
. ./lib.sh
. ./guest-common.sh

check "emulated microscope enumerated" start_gadget $GADGET_OPTS
check "uvcvideo created the video node" wait_microscope_node 20
LOC=$(expected_location)
udevadm settle -t 30  # the app starts on a quiet bus: no add events of the microscope in flight
mkdir -p /tmp/rt /tmp/home
chmod 700 /tmp/rt
export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/rt QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tarnel.buttons.info=true;tarnel.view.info=true"
photos=$HOME/Pictures/TARNEL
# 720p rather than the largest size: still bigger than the preview, so a full-resolution photo
# is told apart from a preview-sized one, at half the decoding work for the emulated CPU.
mkdir -p "$HOME/.config/TARNEL"
printf '[General]\nTarnelLastResolution=1280x720@30\n' >"$HOME/.config/TARNEL/TARNEL.ini"
out=/tmp/app.out

commits() { grep -c 'commit:' /tmp/gadget.log; }
wait_commits() {  # wait_commits N SECONDS: until the emulator has seen N stream commits
    i=0
    while [ $i -lt $(($2 * 5)) ]; do [ "$(commits)" -ge "$1" ] && return 0; sleep 0.2; i=$((i + 1)); done
    return 1
}
holds_microscope() {
    _want=$(microscope_node) || return 1
    for _fd in /proc/$app/fd/*; do [ "$(readlink "$_fd")" = "$_want" ] && return 0; done
    return 1
}
# The running (not zombie) TarnelUSBButtons processes, as "pid ppid" lines.
helpers() {
    for _proc in /proc/[0-9]*; do
        case $(tr '\0' ' ' <"$_proc/cmdline" 2>/dev/null) in */TarnelUSBButtons\ *) ;; *) continue ;; esac
        # stat: pid (comm) state ppid ...
        set -- $(sed 's/^.*) //' "$_proc/stat" 2>/dev/null)
        [ "$1" = Z ] || [ -z "$1" ] || echo "${_proc#/proc/} $2"
    done
}
helper_of_app() { helpers | grep -q " $app\$"; }
no_helper() { [ -z "$(helpers)" ]; }
wait_no_helper() {  # up to $1 seconds
    i=0
    while [ $i -lt $(($1 * 5)) ]; do no_helper && return 0; sleep 0.2; i=$((i + 1)); done
    return 1
}
trace() { grep -c "tarnel.buttons: $1" "$out"; }
# Width x height of a JPEG, from its first frame header (SOF0..SOF2), walking the markers.
jpeg_size() {
    od -A n -t u1 -v "$1" | awk '
        { for (f = 1; f <= NF; f++) b[n++] = $f }
        END {
            i = 2
            while (i + 8 < n && b[i] == 255) {
                m = b[i + 1]
                if (m >= 192 && m <= 194) { printf "%dx%d\n", b[i + 7] * 256 + b[i + 8], b[i + 5] * 256 + b[i + 6]; exit }
                i += 2 + b[i + 2] * 256 + b[i + 3]
            }
        }'
}
stream_size() { grep 'commit:' /tmp/gadget.log | tail -n1 | sed -n 's/.*commit: [A-Z]* \([0-9]*x[0-9]*\).*/\1/p'; }
jpegs() { ls "$photos"/*.jpg 2>/dev/null | wc -l; }
full_resolution_jpegs() {  # full_resolution_jpegs N: N JPEGs, each the size of the stream
    [ "$(jpegs)" = "$1" ] || return 1
    _want=$(stream_size)
    for _jpeg in "$photos"/*.jpg; do [ "$(jpeg_size "$_jpeg")" = "$_want" ] || return 1; done
}
events_are() { [ "$(trace 'event ZOOM_IN')" = "$1" ] && [ "$(trace 'event PHOTO')" = "$1" ]; }
wait_full_resolution_jpegs() {  # N SECONDS: the photo is encoded and renamed off the UI thread
    i=0
    while [ $i -lt $(($2 * 5)) ]; do full_resolution_jpegs "$1" && return 0; sleep 0.2; i=$((i + 1)); done
    return 1
}
press_buttons() {  # press_buttons ROUND: one Zoom+ click and one Snap click, then check they arrived
    ctl zoom-in; sleep 1; ctl zoom-idle; sleep 0.5
    ctl snap
    check "round $1: the Zoom+ press reaches the window" wait_line_count "$out" 'tarnel.buttons: event ZOOM_IN' "$1" 10
    check "round $1: the Snap press reaches the window" wait_line_count "$out" 'tarnel.buttons: event PHOTO' "$1" 10
    sleep 1
    check "round $1: one event per press" events_are "$1"
    # Each round starts at 1.0 (a new session resets the zoom): one step up settles at 1.20.
    check "round $1: the Zoom+ press zoomed the view to 1.20" wait_line_count "$out" 'tarnel.view: zoom 1.20' "$1" 5
    if [ "${SNAPSHOT_CHECK:-0}" = 1 ]; then
        check "round $1: Snap saved one full-resolution JPEG ($(stream_size))" wait_full_resolution_jpegs "$1" 20
    fi
    echo "INFO round $1: $(jpegs) JPEG file(s) in the save folder; images under \$HOME:" \
        $(find "$HOME" -type f \( -name '*.jpg' -o -name '*.png' \) | sed "s|^$HOME/||")
}
helper_started() {  # helper_started N: the N-th start opened the device and runs beside uvcvideo
    check "helper $1: started for the microscope at 0x$LOC" \
        wait_line_count "$out" "tarnel.buttons: start VID_1B3F PID_2002 LOC_0x$LOC" "$1" 30
    check "helper $1: listener started" wait_line_count "$out" 'tarnel.buttons: status USB physical button listener started.' "$1" 10
    check "helper $1: the tool opened the device" \
        wait_line_count "$out" 'tarnel.buttons: status STATUS USB device opened' "$1" 20
    check "helper $1: zoom read through the driver" \
        wait_line_count "$out" 'tarnel.buttons: status STATUS Zoom.*extension unit' "$1" 10
    check "helper $1: Snap read from the driver's input device" \
        wait_line_count "$out" 'tarnel.buttons: status STATUS Photo.*/dev/input/event' "$1" 10
    check "helper $1: runs as TarnelMac's child" helper_of_app
    check "helper $1: exactly one helper" [ "$(helpers | wc -l)" = 1 ]
    check "helper $1: uvcvideo keeps the video node" microscope_node
}

t0=$(up)
./TarnelMac >"$out" 2>&1 &
app=$!
check "app: starts streaming from the microscope" wait_commits 1 90
check "app: streams at the saved resolution" [ "$(stream_size)" = 1280x720 ]
echo "INFO app: $(grep 'commit:' /tmp/gadget.log | tail -n1 | sed 's/^\[[^]]*\] //'), $(ms_between "$t0" "$(up)") ms after launch"
helper_started 1
echo "INFO helper 1: device opened $(ms_between "$t0" "$(up)") ms after launch"
check "app: running" kill -0 $app
check "app: holds the microscope's node" holds_microscope
press_buttons 1

n=$(commits)
ctl unplug
check "unplug: node gone" wait_microscope_gone 20
check "unplug: the helper is stopped" wait_no_helper 5
check "unplug: its exit is reported with code 0" wait_line "$out" 'tarnel.buttons: status USB button helper exited with code: 0' 5
sleep 2
check "unplug: app keeps running" kill -0 $app
ctl plug
check "plug: node back" wait_microscope_node 30
t0=$(up)
check "plug: app streams again by itself" wait_commits $((n + 1)) 90
sleep 2
check "plug: app holds the new node" holds_microscope
helper_started 2
echo "INFO helper 2: device opened $(ms_between "$t0" "$(up)") ms after the plug-in"
press_buttons 2

kill -TERM $app
wait $app
status=$?
check "app: quits through its normal teardown on SIGTERM (exit 0)" [ "$status" = 0 ]
check "app: no helper left after the app quit" wait_no_helper 3

# A viewer that is killed outright takes its helper with it.
./TarnelMac >/tmp/app-killed.out 2>&1 &
app=$!
out=/tmp/app-killed.out
check "killed app: helper running" wait_line "$out" 'tarnel.buttons: status STATUS USB device opened' 60
kill -KILL $app
wait $app 2>/dev/null
check "killed app: the helper ended with it" wait_no_helper 5

show "TarnelMac output (exit $status)" /tmp/app.out
show "TarnelMac output, killed" /tmp/app-killed.out
echo "----- emulator: streams and cable"
grep -E 'commit:|command: (un)?plug|SET_CONFIGURATION' /tmp/gadget.log
echo "-----"
exit $fails
