# Guest side (busybox sh) of the application check: TarnelMac on the offscreen platform, on the
# real V4L2 backend and udev monitor (run-vm.sh -U), with the emulated microscope. The app writes
# nothing to a log, so what it does is read off the device: the emulator logs every stream
# commit, and /proc shows which nodes the app holds.
. ./lib.sh
. ./guest-common.sh

check "emulated microscope enumerated" start_gadget $GADGET_OPTS
check "uvcvideo created the video node" wait_microscope_node 20
udevadm settle -t 30  # the app starts on a quiet bus: no add events of the microscope in flight
mkdir -p /tmp/rt /tmp/home
chmod 700 /tmp/rt
export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/rt QT_QPA_PLATFORM=offscreen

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

./TarnelMac >/tmp/app.out 2>&1 &
app=$!
check "app: starts streaming from the microscope" wait_commits 1 90
echo "INFO app: $(grep 'commit:' /tmp/gadget.log | tail -n1 | sed 's/^\[[^]]*\] //')"
sleep 3
check "app: running" kill -0 $app
check "app: holds the microscope's node" holds_microscope

n=$(commits)
ctl unplug
check "unplug: node gone" wait_microscope_gone 20
sleep 3
check "unplug: app keeps running" kill -0 $app
ctl plug
check "plug: node back" wait_microscope_node 30
check "plug: app streams again by itself" wait_commits $((n + 1)) 90
sleep 2
check "plug: app holds the new node" holds_microscope

kill -TERM $app
wait $app
status=$?
show "TarnelMac output (exit $status)" /tmp/app.out
check "app: quits through its normal teardown on SIGTERM (exit 0)" [ "$status" = 0 ]
echo "----- emulator: streams and cable"
grep -E 'commit:|command: (un)?plug|SET_CONFIGURATION' /tmp/gadget.log
echo "-----"
exit $fails
