/*
 * Draws the simulated picture into a BGRX byte buffer and encodes it in a camera pixel format.
 * drawTestPattern() either fills a one-pixel checkerboard or builds up, in order, the gridded
 * background, seven drifting cells, the dark surround of the field of view, the frame counter and
 * noise, each step drawing over the earlier ones. encodeTestPattern() applies the control
 * adjustment to those pixels, then compresses them with TurboJPEG or converts them with libyuv.
 * Drawing clips to the canvas and depends only on the arguments.
 */
#include "platform/simulated/test_pattern.h"

#include <algorithm>
#include <cmath>
#include <libyuv/convert_from_argb.h>
#include <turbojpeg.h>

namespace tarnel
{

namespace
{

// TurboJPEG quality on its 1 to 100 scale; higher values give larger frames that take longer to
// decode.
constexpr int jpegQuality = 85;

// Borrows the pixel vector by reference and adds clipped rectangle filling; it owns no pixels, so
// it must not outlive the vector.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t> &pixels;

    // Fills the half-open rectangle from (x0, y0) to (x1, y1) after clamping both corners to the
    // canvas, so a rectangle partly or wholly off the canvas is cut or becomes empty. Bytes go in
    // B, G, R, X order with X set to 0xFF.
    void fill(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        x0 = std::clamp(x0, 0, width), x1 = std::clamp(x1, 0, width);
        y0 = std::clamp(y0, 0, height), y1 = std::clamp(y1, 0, height);
        for (int y = y0; y < y1; ++y) {
            std::uint8_t *p = pixels.data() + (std::size_t(y) * width + x0) * 4;
            for (int x = x0; x < x1; ++x, p += 4) {
                p[0] = b, p[1] = g, p[2] = r, p[3] = 0xFF;
            }
        }
    }
};

// The shade runs from 200 at the top towards 230 at the bottom in integer steps: at height 1080,
// row 540 gives 200 + 16200 / 1080 = 215. Blue sits 40 and green 10 below it, and each row and
// column at a multiple of cell becomes a grey grid line.
void drawBackground(Canvas &canvas, int cell)
{
    for (int y = 0; y < canvas.height; ++y) {
        std::uint8_t *p = canvas.pixels.data() + std::size_t(y) * canvas.width * 4;
        const int shade = 200 + 30 * y / std::max(1, canvas.height);
        for (int x = 0; x < canvas.width; ++x, p += 4) {
            const bool gridLine = x % cell == 0 || y % cell == 0;
            p[0] = std::uint8_t(gridLine ? 120 : shade - 40);
            p[1] = std::uint8_t(gridLine ? 130 : shade - 10);
            p[2] = std::uint8_t(gridLine ? 140 : shade);
            p[3] = 0xFF;
        }
    }
}

// Fills a disc row by row: each row spans the chord half-width sqrt(r² − dy²) around the centre,
// clipped to the canvas, and each pixel is coloured by its relative distance as nucleus (below
// 0.3), wall (above 0.85) or body between. Alpha keeps the value the background set.
void drawCell(Canvas &canvas, double cx, double cy, double radius)
{
    const int y0 = int(cy - radius), y1 = int(cy + radius) + 1;
    for (int y = std::max(0, y0); y < std::min(canvas.height, y1); ++y) {
        const double dy = y - cy;
        const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        const int x0 = std::max(0, int(cx - half)), x1 = std::min(canvas.width, int(cx + half) + 1);
        std::uint8_t *p = canvas.pixels.data() + (std::size_t(y) * canvas.width + x0) * 4;
        for (int x = x0; x < x1; ++x, p += 4) {
            const double d = std::hypot(x - cx, dy) / radius; // 0 at the centre, 1 at the wall
            const bool nucleus = d<0.3, wall = d> 0.85;
            p[0] = std::uint8_t(nucleus ? 110 : wall ? 60 : 170);
            p[1] = std::uint8_t(nucleus ? 40 : wall ? 90 : 140);
            p[2] = std::uint8_t(nucleus ? 120 : wall ? 80 : 200);
        }
    }
}

// Segments a..g of a seven-segment digit.
constexpr std::uint8_t segmentMasks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A digit is size wide and twice as tall, with stroke t = size / 5 but at least 1; segment g is
// centred on the middle row. For size 45, t is 9 and g covers rows 41 to 49 of the digit.
void drawDigit(Canvas &canvas, int x, int y, int size, int digit)
{
    const int t = std::max(1, size / 5), w = size, h = size * 2;
    // digit must be 0 to 9, as it indexes the ten-entry mask table directly.
    const std::uint8_t mask = segmentMasks[digit];
    auto segment = [&](int bit, int x0, int y0, int x1, int y1) {
        if (mask & (1 << bit))
            canvas.fill(x + x0, y + y0, x + x1, y + y1, 255, 255, 40);
    };
    segment(0, 0, 0, w, t);                             // a
    segment(1, w - t, 0, w, h / 2);                     // b
    segment(2, w - t, h / 2, w, h);                     // c
    segment(3, 0, h - t, w, h);                         // d
    segment(4, 0, h / 2, t, h);                         // e
    segment(5, 0, 0, t, h / 2);                         // f
    segment(6, 0, h / 2 - t / 2, w, h / 2 + t - t / 2); // g
}

// Shows index modulo one million as six zero-padded digits, spaced 1.5 × size apart on a black
// box. At 1080 rows size is 45 and margin 22, so the box spans x 11 to 22 + 6 × 67 + 11 = 435 and
// y 11 to 134.
void drawCounter(Canvas &canvas, std::uint64_t index)
{
    const int size = std::max(4, canvas.height / 24);
    const int margin = size / 2;
    char text[24];
    const int length =
        std::snprintf(text, sizeof text, "%06llu", static_cast<unsigned long long>(index % 1000000));
    canvas.fill(margin / 2, margin / 2, margin + length * (size * 3 / 2) + margin / 2, margin * 2 + size * 2,
                0, 0, 0);
    for (int i = 0; i < length; ++i)
        drawDigit(canvas, margin + i * (size * 3 / 2), margin, size, text[i] - '0');
}

// Outside the round field of view a microscope shows black.
void drawFieldOfView(Canvas &canvas)
{
    // The radius is 48% of the shorter side plus 10% of the width, so on a wide frame the disc
    // overflows the top and bottom and only the sides go dark: at 1920 × 1080 it is 518.4 + 192 =
    // 710.4 pixels. Each row is darkened outside the chord at its centre line.
    const double cx = canvas.width / 2.0, cy = canvas.height / 2.0;
    const double radius = std::min(canvas.width, canvas.height) * 0.48 + canvas.width * 0.1;
    for (int y = 0; y < canvas.height; ++y) {
        const double dy = y + 0.5 - cy;
        const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
        const int inside0 = std::clamp(int(cx - half), 0, canvas.width);
        const int inside1 = std::clamp(int(cx + half), 0, canvas.width);
        canvas.fill(0, y, inside0, y + 1, 8, 8, 8);
        canvas.fill(inside1, y, canvas.width, y + 1, 8, 8, 8);
    }
}

// Steps a multiply-add generator seeded from the frame index, so the same index always gives the
// same noise. Each colour byte gets a delta in −n..n with n = min(noise, 255), clamped to 0..255,
// and every fourth (X) byte is skipped. For noise 10 the span is 21, so the delta is (state >> 16)
// % 21 − 10.
void addNoise(std::vector<std::uint8_t> &pixels, std::uint64_t index, int noise)
{
    if (noise <= 0)
        return;
    std::uint32_t state = 0x9E3779B9u ^ std::uint32_t(index * 2654435761u);
    const int span = std::min(noise, 255) * 2 + 1;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if ((i & 3) == 3)
            continue;
        state = state * 1664525u + 1013904223u;
        const int delta = int((state >> 16) % unsigned(span)) - std::min(noise, 255);
        pixels[i] = std::uint8_t(std::clamp(int(pixels[i]) + delta, 0, 255));
    }
}

} // namespace

std::vector<std::uint8_t> drawTestPattern(int width, int height, std::uint64_t index, int noise,
                                          TestPicture picture)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    // Each pixel's four bytes are 0 or 255 by the parity of x + y, so (0, 0) is black and (1, 0)
    // white; no noise is added.
    if (picture == TestPicture::PixelCheckerboard) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::fill_n(&pixels[(std::size_t(y) * width + x) * 4], 4,
                            std::uint8_t((x + y) % 2 ? 255 : 0));
        return pixels;
    }
    Canvas canvas{width, height, pixels};
    // The grid pitch is a twelfth of the height but at least 8 pixels, 90 at 1080 rows; unit is 1%
    // of the height, so sizes and motion scale with the frame.
    const int cell = std::max(8, height / 12);
    drawBackground(canvas, cell);
    const double unit = height / 100.0;
    // Cell i moves 0.4 + 0.15 i units per frame to the right, wrapping over width + 20 units and
    // shifted left by 10, so even the largest cell leaves and enters wholly off the canvas. It
    // bobs by up to 6 units and has a radius of 5, 7 or 9 units by i mod 3.
    for (int i = 0; i < 7; ++i) {
        const double speed = 0.4 + 0.15 * i;
        const double x =
            std::fmod(width * (0.1 + 0.13 * i) + index * speed * unit, width + 20 * unit) - 10 * unit;
        const double y = height * (0.2 + 0.1 * i) + std::sin(index * 0.05 + i) * 6 * unit;
        drawCell(canvas, x, y, (5 + i % 3 * 2) * unit);
    }
    drawFieldOfView(canvas);
    drawCounter(canvas, index);
    addNoise(pixels, index, noise);
    return pixels;
}

CameraFramePtr encodeTestPattern(PixelFormat format, int width, int height, std::uint64_t index, int noise,
                                 TestPicture picture, const SimulatedImageAdjustment &adjustment)
{
    // Non-positive sizes return null before anything is drawn.
    if (width <= 0 || height <= 0)
        return nullptr;
    std::vector<std::uint8_t> pixels = drawTestPattern(width, height, index, noise, picture);
    applySimulatedImageAdjustment(pixels, adjustment);
    auto frame = std::make_shared<CameraFrame>();
    frame->pixelFormat = format;
    frame->width = width;
    frame->height = height;
    // The pattern index goes in as the sequence; SimulatedStream overwrites it on each copy it
    // hands out.
    frame->sequence = index;
    switch (format) {
    case PixelFormat::MJPEG: {
        // A compressor is made and destroyed on every call, so no TurboJPEG state is shared
        // between threads; tjFree and tjDestroy run before the failure return too.
        tjhandle handle = tjInitCompress();
        if (!handle)
            return nullptr;
        unsigned char *jpeg = nullptr;
        unsigned long size = 0;
        // TJPF_BGRX with a pitch of width × 4 matches the canvas layout; chroma is subsampled
        // 4:2:2 and the fast DCT is used.
        const int status = tjCompress2(handle, pixels.data(), width, width * 4, height, TJPF_BGRX, &jpeg,
                                       &size, TJSAMP_422, jpegQuality, TJFLAG_FASTDCT);
        if (status == 0)
            frame->data.assign(jpeg, jpeg + size);
        tjFree(jpeg);
        tjDestroy(handle);
        if (status != 0)
            return nullptr;
        break;
    }
    case PixelFormat::YUYV:
        // YUYV packs two pixels into four bytes, so an odd width rounds up: 641 pixels give 321 ×
        // 4 = 1284 bytes per row. libyuv's ARGB is B, G, R, A in memory, which matches the canvas.
        frame->bytesPerLine = ((width + 1) / 2) * 4;
        frame->data.resize(std::size_t(frame->bytesPerLine) * height);
        libyuv::ARGBToYUY2(pixels.data(), width * 4, frame->data.data(), frame->bytesPerLine, width, height);
        break;
    case PixelFormat::NV12:
    case PixelFormat::I420: {
        // Both planar layouts share one buffer: full-size luma, then chroma at half width and half
        // height rounded up, 2 × 960 × 540 bytes at 1920 × 1080. NV12 interleaves U and V in one
        // plane with a pitch of 2 × chromaWidth; I420 puts a U plane and then a V plane, each with
        // a pitch of chromaWidth.
        frame->bytesPerLine = width;
        const std::size_t luma = std::size_t(width) * height;
        const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
        frame->data.resize(luma + 2 * std::size_t(chromaWidth) * chromaHeight);
        std::uint8_t *y = frame->data.data(), *chroma = y + luma;
        if (format == PixelFormat::NV12)
            libyuv::ARGBToNV12(pixels.data(), width * 4, y, width, chroma, chromaWidth * 2, width, height);
        else
            libyuv::ARGBToI420(pixels.data(), width * 4, y, width, chroma, chromaWidth,
                               chroma + std::size_t(chromaWidth) * chromaHeight, chromaWidth, width, height);
        break;
    }
    }
    return frame;
}

} // namespace tarnel
