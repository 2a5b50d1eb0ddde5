#!/bin/bash
# run-rig-checks.sh - run our real binaries against a real kernel: each scenario boots the rig's
# VM (Debian's kernel in qemu, with the emulated 1b3f:2002 microscope and vivid) and prints
# "CHECK ok" / "CHECK FAIL" lines, then PASS or FAIL. Exits with the number of failed scenarios.
#
#   tests/rig/run-rig-checks.sh [-B BUILD_DIR] [-j JOBS] [scenario...]
#
#   -B DIR   take the binaries from this CMake build tree (built there if missing);
#            default: configure and build $RIG_CACHE/tarnel-build from this checkout
#   -j N     build jobs (default 2)
#   scenarios (default: all, in this order):
#     buttons-raw         TarnelUSBButtons with no driver: libusb GET_CUR and the interrupt endpoint
#     buttons-uvc         uvcvideo bound, unit 5 a processing unit (brightness, cached by the driver);
#                         runs with and without the video node held open
#     buttons-autoupdate  as buttons-uvc, but the device declares auto-update: zoom via brightness;
#                         also while the V4L2 backend streams
#     buttons-xu          uvcvideo bound, unit 5 an extension unit (UVCIOC_CTRL_QUERY), also while
#                         the V4L2 backend streams; cable pulled at the end
#     probes              TarnelPhotoProbe and TarnelHIDProbe, without and with uvcvideo
#     camera              V4L2 backend (list, capture MJPEG/YUYV from the microscope and vivid) and
#                         the udev hotplug monitor, under systemd-udevd
#     app                 TarnelMac (offscreen) streams from the microscope, starts TarnelUSBButtons
#                         beside uvcvideo; a Zoom+ press reaches it and a Snap press saves one
#                         full-resolution JPEG; after a cable pull it streams again by itself and
#                         the buttons work again; a killed TarnelMac takes its helper with it
#     release             TarnelMac lets go of the video node within 2 s of a cable pull; the
#                         brightness stored for the camera is set at launch and after each plug-in
#     controls            the V4L2 image-control code lists, sets and follows the microscope's and
#                         vivid's controls, checked against v4l2-ctl
#
# Environment: RIG_CACHE (writable cache of the rig; default ~/.cache/tarnel-rig), TARNEL_RIG_DIR
# (the rig; default: ../shared/rig from the checkout's root), TARNEL_RIG_SNAPSHOT_CHECK=0 (app: leave
# out the check of the photo a Snap press saves). Needs root (the rig installs its tools with
# apt-get).
# Logs: $RIG_CACHE/logs/tarnel-<scenario>.log. Under TCG a scenario takes one to three minutes.
# Trees configured with -DTARNEL_SANITIZE=thread or =address run as well: a sanitizer report
# changes a program's exit status and so fails the checks; tsan.supp names what the
# uninstrumented Qt and libusb hide from ThreadSanitizer.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
# The rig: TARNEL_RIG_DIR, else the shared/rig folder beside the checkout.
rig=${TARNEL_RIG_DIR:-}
if [ -z "$rig" ] && [ -x "$repo/../shared/rig/run-vm.sh" ]; then
    rig=$(cd "$repo/../shared/rig" && pwd)
fi
export RIG_CACHE=${RIG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnel-rig}
build=
jobs=2
while getopts "B:j:" opt; do
    case $opt in
        B) build=$OPTARG ;;
        j) jobs=$OPTARG ;;
        *) sed -n '2,25p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ -n "$rig" ] && [ -x "$rig/run-vm.sh" ] || { echo "rig not found (set TARNEL_RIG_DIR)" >&2; exit 2; }
mkdir -p "$RIG_CACHE/logs" "$RIG_CACHE/out"

scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(buttons-raw buttons-uvc buttons-autoupdate buttons-xu probes camera app release controls)
targets=(TarnelUSBButtons TarnelPhotoProbe TarnelHIDProbe tarnel_rig_camera_check tarnel_rig_controls_check)
case " ${scenarios[*]} " in *" app "* | *" release "*) targets+=(TarnelMac) ;; esac
if [ -z "$build" ]; then
    build=$RIG_CACHE/tarnel-build
    [ -e "$build/CMakeCache.txt" ] ||
        cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEL_BUILD_BENCH=OFF >&2 || exit 2
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}" >&2 || { echo "build failed" >&2; exit 2; }
bin() {  # where CMake put a target's executable
    local found
    # bin/ first: the packaging test leaves installed copies of the programs deeper in the tree,
    # which a later rebuild does not refresh.
    [ -x "$build/bin/$1" ] && { echo "$build/bin/$1"; return; }
    found=$(find "$build" -type f -perm -u+x -name "$1" -not -path '*/CMakeFiles/*' \
                -not -path '*/_CPack_Packages/*' -not -path '*/packaging/work/*' | head -n1)
    [ -n "$found" ] || { echo "no $1 in $build" >&2; exit 2; }
    echo "$found"
}
buttons=$(bin TarnelUSBButtons) photo=$(bin TarnelPhotoProbe) hid=$(bin TarnelHIDProbe)
camera=$(bin tarnel_rig_camera_check) controls=$(bin tarnel_rig_controls_check) app=
case " ${targets[*]} " in *" TarnelMac "*) app=$(bin TarnelMac) ;; esac
# The capture code's own by-hand check runs the controller end to end; optional.
controller=()
if cmake --build "$build" -j "$jobs" --target tarnel_v4l2_capture_check >/dev/null 2>&1; then
    controller=(-f "$(bin tarnel_v4l2_capture_check):/root/tarnel_v4l2_capture_check")
fi

tools=$("$rig/tests/build-tools.sh") || exit 2
kver=${RIG_KVER:-$(apt-cache depends linux-image-amd64 2>/dev/null |
                   sed -n 's/^ *Depends: linux-image-\([0-9].*\)$/\1/p' | head -n1)}
oot=$RIG_CACHE/oot/$kver
[ -e "$oot/raw_gadget.ko" ] || oot=$("$rig/build-oot-modules.sh" | tail -n1) || exit 2

common=(-t 900 -K "$oot" -f "$rig/tests/lib.sh" -f "$here/guest-common.sh" -f "$here/tsan.supp"
        -f "$tools/microscope-gadget")
gadget=(-m dummy_hcd -m raw_gadget)
passed=0 failed=0
run() {  # run NAME run-vm.sh-options... -- command
    local name=$1 log t0 rc; shift
    log=$RIG_CACHE/logs/tarnel-$name.log
    echo "===== $name"
    t0=$(date +%s)
    "$rig/run-vm.sh" -o "$log" "${common[@]}" "$@" >/dev/null 2>&1
    rc=$?
    grep -aE '^(CHECK|INFO)' "$log"
    if [ $rc = 0 ]; then
        echo "PASS $name ($(($(date +%s) - t0)) s)"; passed=$((passed + 1))
    else
        echo "FAIL $name (exit $rc, $(($(date +%s) - t0)) s, log $log)"; failed=$((failed + 1))
    fi
}

scenario() {
    local b=(-f "$here/guest-buttons.sh" -f "$buttons:/root/TarnelUSBButtons"
             -f "$camera:/root/tarnel_rig_camera_check")
    case $1 in
        buttons-raw) run "$1" "${b[@]}" "${gadget[@]}" \
            -- 'DRIVER=raw ZOOM=raw EXPECT_ZOOM=1 PHASES=raw UNPLUG=1 sh guest-buttons.sh' ;;
        buttons-uvc) run "$1" "${b[@]}" "${gadget[@]}" -m uvcvideo -m evdev \
            -- 'DRIVER=uvc ZOOM=brightness EXPECT_ZOOM=0 PHASES="free held" sh guest-buttons.sh' ;;
        buttons-autoupdate) run "$1" "${b[@]}" "${gadget[@]}" -m uvcvideo -m evdev \
            -- 'GADGET_OPTS="-i 0x0b" DRIVER=uvc ZOOM=brightness EXPECT_ZOOM=1 PHASES="held stream" sh guest-buttons.sh' ;;
        buttons-xu) run "$1" "${b[@]}" "${gadget[@]}" -m uvcvideo -m evdev \
            -- 'GADGET_OPTS=-x DRIVER=uvc ZOOM=xu EXPECT_ZOOM=1 PHASES="free stream held" UNPLUG=1 sh guest-buttons.sh' ;;
        probes) run "$1" -f "$here/guest-probes.sh" -f "$photo:/root/TarnelPhotoProbe" -f "$hid:/root/TarnelHIDProbe" \
            "${gadget[@]}" -i uvcvideo -m evdev -- 'sh guest-probes.sh' ;;
        camera) run "$1" -U -f "$here/guest-camera.sh" -f "$camera:/root/tarnel_rig_camera_check" "${controller[@]}" \
            "${gadget[@]}" -m uvcvideo -m 'vivid n_devs=1 node_types=0x1 num_inputs=1 input_types=0x0' \
            -- 'sh guest-camera.sh' ;;
        app) local qt
            qt=$("$rig/tests/qt-offscreen-files.sh" "$tools" | sed 's|-f [^ ]*/qtshot ||') ||
                { echo "FAIL app (Qt files)"; failed=$((failed + 1)); return; }
            # shellcheck disable=SC2086
            run "$1" -U -f "$here/guest-app.sh" -f "$app:/root/TarnelMac" -f "$buttons:/root/TarnelUSBButtons" $qt \
                "${gadget[@]}" -m uvcvideo -m evdev \
                -- "GADGET_OPTS=-x SNAPSHOT_CHECK=${TARNEL_RIG_SNAPSHOT_CHECK:-1} sh guest-app.sh" ;;
        release) local qt
            qt=$("$rig/tests/qt-offscreen-files.sh" "$tools" | sed 's|-f [^ ]*/qtshot ||') ||
                { echo "FAIL release (Qt files)"; failed=$((failed + 1)); return; }
            # shellcheck disable=SC2086
            run "$1" -U -f "$here/guest-release.sh" -f "$app:/root/TarnelMac" $qt "${gadget[@]}" -m uvcvideo -m evdev \
                -f "$controls:/root/tarnel_rig_controls_check" -p v4l-utils -b v4l2-ctl \
                -- 'sh guest-release.sh' ;;
        controls) run "$1" -f "$here/guest-controls.sh" -f "$controls:/root/tarnel_rig_controls_check" \
            -p v4l-utils -b v4l2-ctl "${gadget[@]}" -m uvcvideo \
            -m 'vivid n_devs=1 node_types=0x1 num_inputs=1 input_types=0x0' -- 'sh guest-controls.sh' ;;
        *) echo "unknown scenario $1"; failed=$((failed + 1)) ;;
    esac
}

for s in "${scenarios[@]}"; do scenario "$s"; done
echo "passed: $passed, failed: $failed"
exit "$failed"
