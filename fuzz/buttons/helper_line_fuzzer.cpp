// The button client's line cutter over whatever a child might write: the input is cut into reads
// at the positions its own bytes give, and the lines must come out the same as from one read,
// each non-empty, trimmed and free of line feeds, with the kept partial line within its limit.

#include "app/buttons/helper_line_cutter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace tarnel;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    HelperLineCutter whole;
    const std::vector<HelperLine> expected = whole.consume(bytes);

    HelperLineCutter pieces;
    std::vector<HelperLine> lines;
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const qsizetype length = std::min<qsizetype>(1 + (data[offset] & 0x0f), bytes.size() - offset);
        for (HelperLine &line : pieces.consume(bytes.sliced(offset, length)))
            lines.push_back(std::move(line));
        offset += length;
    }
    if (lines != expected || pieces.lineBuffer() != whole.lineBuffer())
        std::abort();
    for (const HelperLine &line : lines) {
        if (line.text.isEmpty() || line.text.contains(QLatin1Char('\n')))
            std::abort();
        if (line.kind == HelperLine::Kind::Status && line.text != line.text.trimmed())
            std::abort();
    }
    if (whole.lineBuffer().size() > HelperLineCutter::maximumLineBytes)
        std::abort();
    return 0;
}
