#!/usr/bin/env bash
# Builds the .deb from the built tree with cpack and checks it the way it will be installed:
#   check_deb.sh BUILD_DIR WORK_DIR
# Prints every fault it finds and exits 1 if there was any.
set -uo pipefail

build_dir=$(realpath "$1")
work=$2
here=$(dirname "$(realpath "$0")")
app_id=org.tarnel.TarnelMac
faults=0
fault() {
    echo "FAULT: $*"
    faults=$((faults + 1))
}

rm -rf "$work" && mkdir -p "$work"
if ! (cd "$build_dir" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log"
    echo "FAULT: cpack failed"
    exit 1
fi
debs=("$work"/tarnel_*.deb)
[ -f "${debs[0]}" ] || { echo "FAULT: cpack wrote no tarnel_*.deb"; ls "$work"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# --- file list: what a user gets, and nothing from the build or the development files
listing=$(dpkg-deb -c "$deb" | awk '{ path = $6; for (i = 7; i <= NF; i++) path = path " " $i; print path }')
expected=(
    "./usr/lib/tarnel/TarnelMac"
    "./usr/lib/tarnel/TarnelUSBButtons"
    "./usr/bin/TarnelMac -> ../lib/tarnel/TarnelMac"
    "./usr/bin/tarnel -> ../lib/tarnel/TarnelMac"
    "./usr/bin/TarnelPhotoProbe"
    "./usr/bin/TarnelHIDProbe"
    "./usr/share/applications/$app_id.desktop"
    "./usr/share/metainfo/$app_id.metainfo.xml"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "./usr/lib/udev/rules.d/70-tarnel.rules"
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
    grep -qxF -- "$path" <<<"$listing" || fault "missing from the package: $path"
done
unexpected=$(grep -v -e '/$' <<<"$listing" | grep -vxF -f <(printf '%s\n' "${expected[@]}") \
    | grep -v -e '^\./usr/share/doc/')
[ -z "$unexpected" ] || fault "unexpected files in the package:"$'\n'"$unexpected"

# --- dependencies: the runtime libraries, never a -dev package
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libqt6widgets6 libqt6dbus6 libqt6svg6 "libusb-1\.0-0" libudev1 "libavcodec[0-9]+" \
    libturbojpeg0; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fault "Depends lacks $package"
done
grep -qE -- '-dev( |,|$)' <<<"$depends" && fault "Depends names a development package"
for script in postinst postrm; do
    dpkg-deb -I "$deb" "$script" | grep -q 'udevadm control --reload' || fault "$script does not reload udev rules"
done

# --- the unpacked tree: the application, reached through the PATH link, finds its helper
root=$work/root
dpkg-deb -x "$deb" "$root"
helper=$(QT_QPA_PLATFORM=offscreen timeout 20 "$root/usr/bin/TarnelMac" --print-helper-path 2>"$work/helper.err")
if [ "$(realpath -m "$helper")" != "$(realpath "$root/usr/lib/tarnel/TarnelUSBButtons")" ]; then
    fault "TarnelMac --print-helper-path printed '$helper' instead of the unpacked TarnelUSBButtons"
    cat "$work/helper.err"
fi
[ -x "$root/usr/lib/tarnel/TarnelUSBButtons" ] || fault "TarnelUSBButtons is not executable"

# --- desktop entry, AppStream data, icon renders, udev rule
desktop=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" | grep -v ': hint: ' | grep . && fault "desktop-file-validate complains"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -e "$root/usr/bin/$exec_name" ] || fault "the desktop entry runs '$exec_name', which the package does not put on the PATH"
grep -qx "Icon=$app_id" "$desktop" || fault "the desktop entry does not name the icon $app_id"
appstreamcli validate --no-net --no-color "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log"; fault "appstreamcli validate failed"; }
for size in 16 22 24 32 48 64 128 256 512; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$png" ] || continue
    # A PNG's width and height are the two big-endian 32-bit numbers at byte 16.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fault "$size px icon is ${width}x$height"
done
rules=$root/usr/lib/udev/rules.d/70-tarnel.rules
if command -v udevadm >/dev/null && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify "$rules" || fault "udevadm verify rejects the rule"
else
    python3 "$here/check_udev_rules.py" "$rules" || fault "the udev rule does not parse"
fi

[ "$faults" -eq 0 ] && echo "package checks passed"
[ "$faults" -eq 0 ]
