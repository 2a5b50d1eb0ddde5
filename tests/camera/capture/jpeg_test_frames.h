#pragma once
// JPEG frames as cameras get them wrong: without Huffman tables, with a frame header that
// claims another size, progressive; and 32-bit pictures encoded at chosen settings.

#include <gtest/gtest.h>

#include <cstdint>
#include <turbojpeg.h>
#include <vector>

namespace tarnel::testing
{

// UVC cameras leave out the Huffman tables (DHT segments) and rely on the standard ones.
inline std::vector<std::uint8_t> withoutHuffmanTables(const std::vector<std::uint8_t> &jpeg)
{
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const std::uint8_t marker = jpeg[i + 1];
        const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (marker == 0xDA)
            break; // the scan runs to the end
        if (marker != 0xC4)
            out.insert(out.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
        i += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + i, jpeg.end());
    return out;
}

// The JPEG with its baseline frame header (SOF0) saying width × height instead of its size.
inline std::vector<std::uint8_t> claimingSize(std::vector<std::uint8_t> jpeg, int width, int height)
{
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = std::uint8_t(height >> 8), jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8), jpeg[i + 8] = std::uint8_t(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no baseline frame header";
    return jpeg;
}

// 32-bit pixels (B, G, R, X), width × 4 bytes per row, as JPEG; empty if encoding fails.
inline std::vector<std::uint8_t> encodeJpeg(const std::vector<std::uint8_t> &bgrx, int width, int height,
                                            int subsampling, int quality, int flags = 0)
{
    tjhandle handle = tjInitCompress();
    unsigned char *encoded = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> out;
    if (tjCompress2(handle, bgrx.data(), width, width * 4, height, TJPF_BGRX, &encoded, &size, subsampling,
                    quality, flags) == 0)
        out.assign(encoded, encoded + size);
    tjFree(encoded);
    tjDestroy(handle);
    return out;
}

} // namespace tarnel::testing
