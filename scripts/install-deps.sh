#!/usr/bin/env bash
# Installs the Debian 12 packages TARNEL needs to build, run and test.
# Idempotent and quiet when everything is already there. Runs as root or through sudo.
set -euo pipefail

packages=(
  # tool chain
  build-essential cmake ninja-build pkg-config clang clang-format
  # application
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6svg6
  libudev-dev libturbojpeg0-dev libjpeg62-turbo-dev libyuv-dev libpng-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libx264-dev
  libusb-1.0-0-dev libcanberra-dev
  # interface languages: CJK, Arabic, Devanagari, Thai, ...
  fonts-noto-core fonts-noto-cjk fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus ffmpeg xdotool libjpeg-turbo-progs
  # reading killed recordings back as a second player does
  gstreamer1.0-plugins-base-apps gstreamer1.0-plugins-good gstreamer1.0-libav
  # the Debian package: icon renders, dpkg-shlibdeps, desktop entry and AppStream checks
  librsvg2-bin dpkg-dev desktop-file-utils appstream python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
