/*
 * Finds the mvhd box inside moov within the first 64 KiB of a movie file and overwrites its
 * duration field in place. locate() walks the box headers once and records three things: the
 * field's file offset, whether the field is 32 or 64 bits wide, and the header's timescale.
 * write() converts a time given in the caller's ticks into that timescale and rewrites just those
 * bytes. Both wrap their seeks in PositionKeeper, so they can run between the muxer's own writes
 * without moving its file position.
 */
#include "app/camera/recording/movie_header_duration.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

namespace tarnel
{
namespace
{

// The header is a few hundred bytes; the first fragment follows it.
constexpr std::size_t headerSearchBytes = 64 * 1024;

// Reads `count` bytes as one unsigned number, most significant byte first; count is 4 or 8 here,
// so the value fits.
std::uint64_t bigEndian(const std::uint8_t *bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

struct Box {
    std::size_t start = 0;
    std::size_t size = 0;
    // Bytes before the box contents: 8 with a 32-bit size, 16 when the size sits in the 64-bit
    // extension.
    std::size_t headerSize = 8;
};

// The first box of `type` within [begin, end) of `data`.
std::optional<Box> findBox(const std::vector<std::uint8_t> &data, std::size_t begin, std::size_t end,
                           const char (&type)[5])
{
    std::size_t at = begin;
    while (at + 8 <= end) {
        Box box{at, std::size_t(bigEndian(&data[at], 4)), 8};
        // A stored size of 1 means the real size is the 64-bit field after the type; a size of 0
        // means the box runs to the end of the searched range.
        if (box.size == 1 && at + 16 <= end) {
            box.size = std::size_t(bigEndian(&data[at + 8], 8));
            box.headerSize = 16;
        } else if (box.size == 0) {
            box.size = end - at;
        }
        // A size smaller than its own header cannot be a box and would move `at` by less than a
        // header; the search gives up.
        if (box.size < box.headerSize)
            return std::nullopt;
        if (std::equal(type, type + 4, &data[at + 4]))
            return box;
        // A box that runs past `end` ends the walk at the next loop check.
        at += box.size;
    }
    return std::nullopt;
}

class PositionKeeper
{
  public:
    // Remembers the current position; if that seek fails, the value is negative and the destructor
    // leaves the position alone.
    explicit PositionKeeper(MovieFile &file) : file_(file), position_(file.seek(0, SEEK_CUR)) {}
    ~PositionKeeper()
    {
        if (position_ >= 0)
            file_.seek(position_, SEEK_SET);
    }

  private:
    MovieFile &file_;
    std::int64_t position_;
};

} // namespace

std::optional<MovieHeaderDuration> MovieHeaderDuration::locate(MovieFile &file)
{
    // Created first so every early return below puts the file position back.
    PositionKeeper keeper(file);
    std::vector<std::uint8_t> data(headerSearchBytes);
    if (file.seek(0, SEEK_SET) != 0)
        return std::nullopt;
    std::size_t filled = 0;
    // Reads until the buffer is full or read() reports end of file or an error; only the `filled`
    // bytes are searched.
    while (filled < data.size()) {
        std::int64_t got = file.read(data.data() + filled, data.size() - filled);
        if (got <= 0)
            break;
        filled += std::size_t(got);
    }
    std::optional<Box> movie = findBox(data, 0, filled, "moov");
    if (!movie)
        return std::nullopt;
    // moov may reach past the bytes read, so its children are searched only within what is in
    // memory.
    const std::size_t movieEnd = std::min(filled, movie->start + movie->size);
    std::optional<Box> header = findBox(data, movie->start + movie->headerSize, movieEnd, "mvhd");
    if (!header)
        return std::nullopt;
    // version(1) flags(3), then creation and modification times, timescale, duration: 32-bit
    // times and duration in version 0, 64-bit in version 1.
    const std::size_t fields = header->start + header->headerSize;
    MovieHeaderDuration found;
    // The `fields < filled` check keeps the version byte read inside the loaded data.
    found.wide_ = fields < filled && data[fields] == 1;
    // In version 0 the timescale sits at fields + 4 (version and flags) + 8 (two 32-bit times) =
    // fields + 12; in version 1 it sits at fields + 20. The duration follows the 4-byte timescale.
    const std::size_t timescaleAt = fields + 4 + (found.wide_ ? 16 : 8);
    const std::size_t durationBytes = found.wide_ ? 8 : 4;
    // Both timescale and duration must lie inside moov's loaded bytes.
    if (timescaleAt + 4 + durationBytes > movieEnd)
        return std::nullopt;
    found.timescale_ = std::uint32_t(bigEndian(&data[timescaleAt], 4));
    found.durationOffset_ = std::int64_t(timescaleAt + 4);
    // With a zero timescale every written duration would be zero, so such a header counts as not
    // found.
    if (found.timescale_ == 0)
        return std::nullopt;
    return found;
}

int MovieHeaderDuration::write(MovieFile &file, std::int64_t ticks, std::int64_t ticksPerSecond) const
{
    if (ticks < 0 || ticksPerSecond <= 0)
        return EINVAL;
    // A 128-bit product keeps ticks * timescale from overflowing before the division. For example,
    // 3,000,000,000 ns at 1,000,000,000 ticks per second with timescale 1000 gives 3000.
    const auto scaled = static_cast<unsigned __int128>(ticks) * timescale_ / std::uint64_t(ticksPerSecond);
    const std::uint64_t limit =
        wide_ ? std::numeric_limits<std::uint64_t>::max() : std::numeric_limits<std::uint32_t>::max();
    // A duration too large for the field is clamped to the field's maximum instead of wrapping
    // around.
    const std::uint64_t duration = scaled > limit ? limit : std::uint64_t(scaled);
    const int count = wide_ ? 8 : 4;
    std::array<std::uint8_t, 8> bytes{};
    // Big-endian like the box: the first byte holds the highest bits of the value.
    for (int i = 0; i < count; ++i)
        bytes[std::size_t(i)] = std::uint8_t(duration >> (8 * (count - 1 - i)));

    PositionKeeper keeper(file);
    std::int64_t at = file.seek(durationOffset_, SEEK_SET);
    // seek() gives a negative errno on failure; negating it yields the error code this returns.
    if (at < 0)
        return int(-at);
    return file.write(bytes.data(), std::size_t(count));
}

} // namespace tarnel
