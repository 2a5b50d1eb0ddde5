#!/usr/bin/env bash
# Writes the fuzzer's seed corpus into seeds/: small valid frames of every kind the decoders
# take, each prefixed with the fuzzer's format byte (and for raw frames the four size bytes).
# Needs python3 and cjpeg/jpegtran (Debian: libjpeg-turbo-progs). The files are committed;
# run this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -rf seeds
mkdir seeds

# A microscope-like picture: a lit disc with a few dark cells on a gradient, as PPM.
python3 - "$scratch" <<'PY'
import math, sys
out = sys.argv[1]
for w, h in [(16, 16), (48, 32), (96, 72)]:
    rows = bytearray()
    for y in range(h):
        for x in range(w):
            r = math.hypot(x - w / 2, y - h / 2) / (min(w, h) / 2)
            light = max(0.0, 1.0 - r * r)
            cell = any(math.hypot(x - cx * w, y - cy * h) < w / 10 for cx, cy in [(0.3, 0.4), (0.6, 0.55), (0.45, 0.7)])
            v = int(40 + 200 * light * (0.4 if cell else 1.0))
            rows += bytes([min(255, v + x * 3 % 20), v, max(0, v - y * 2 % 30)])
    open(f"{out}/p{w}x{h}.ppm", "wb").write(b"P6 %d %d 255\n" % (w, h) + bytes(rows))
PY

jpeg() {  # jpeg NAME INPUT cjpeg-options...
    local name=$1 input=$2; shift 2
    cjpeg -quality 80 "$@" "$scratch/$input" >"$scratch/$name.jpg"
}
jpeg s420 p96x72.ppm -sample 2x2
jpeg s422 p48x32.ppm -sample 2x1
jpeg s444 p16x16.ppm -sample 1x1
jpeg gray p48x32.ppm -grayscale
jpeg odd p16x16.ppm -sample 2x2
jpegtran -restart 1 "$scratch/s422.jpg" >"$scratch/restart.jpg"
jpegtran -progressive "$scratch/s420.jpg" >"$scratch/progressive.jpg"

python3 - "$scratch" <<'PY'
import struct, sys
src = sys.argv[1]
def without_huffman_tables(data):
    out, i = bytearray(data[:2]), 2
    while i + 4 <= len(data) and data[i] == 0xFF:
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker == 0xDA:
            out += data[i:]
            return bytes(out)
        if marker != 0xC4:
            out += data[i:i + 2 + length]
        i += 2 + length
    return bytes(out)
for name in ["s420", "s422", "s444", "gray", "restart", "progressive"]:
    data = open(f"{src}/{name}.jpg", "rb").read()
    open(f"seeds/mjpeg-{name}", "wb").write(b"\x00" + data)
data = open(f"{src}/s422.jpg", "rb").read()
open("seeds/mjpeg-no-huffman-tables", "wb").write(b"\x00" + without_huffman_tables(data))
# A frame whose stream was negotiated at another size than its header gives.
open("seeds/mjpeg-other-stream-size", "wb").write(b"\x80" + open(f"{src}/odd.jpg", "rb").read())

# Raw frames from the 48 x 32 picture: [format byte, width-1, stride byte, height-1, 0] + planes.
ppm = open(f"{src}/p48x32.ppm", "rb").read().split(b"\n", 1)[1]
w, h = 48, 32
def yuv(x, y):
    r, g, b = ppm[(y * w + x) * 3:(y * w + x) * 3 + 3]
    return (int(16 + 0.257 * r + 0.504 * g + 0.098 * b), int(128 - 0.148 * r - 0.291 * g + 0.439 * b),
            int(128 + 0.439 * r - 0.368 * g - 0.071 * b))
Y = bytes(yuv(x, y)[0] for y in range(h) for x in range(w))
U = bytes(yuv(x, y)[1] for y in range(0, h, 2) for x in range(0, w, 2))
V = bytes(yuv(x, y)[2] for y in range(0, h, 2) for x in range(0, w, 2))
head = lambda fmt: bytes([fmt, w - 1, 0, h - 1, 0])
yuyv = bytearray()
for y in range(h):
    for x in range(0, w, 2):
        y0, u, v = yuv(x, y)
        yuyv += bytes([y0, u, yuv(x + 1, y)[0], v])
open("seeds/yuyv", "wb").write(head(1) + bytes(yuyv))
open("seeds/nv12", "wb").write(head(2) + Y + bytes(b for pair in zip(U, V) for b in pair))
open("seeds/i420", "wb").write(head(3) + Y + U + V)
PY
ls -l seeds
