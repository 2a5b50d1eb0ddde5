/*
 * Splits the helper's byte stream at line feeds, carrying an unfinished line across calls in
 * lineBuffer_, and hands each completed line to routeHelperLine, which drops it or classifies it.
 */
#include "app/buttons/helper_line_cutter.h"

namespace tarnel
{

std::optional<HelperLine> routeHelperLine(QByteArrayView line)
{
    if (!line.isValidUtf8())
        return std::nullopt;
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QString eventPrefix = QStringLiteral("EVENT ");
    // The prefix is matched after trimming, so a bare "EVENT" line loses its space and becomes a
    // status text.
    if (text.startsWith(eventPrefix))
        return HelperLine{HelperLine::Kind::Event, text.mid(eventPrefix.size())};
    return HelperLine{HelperLine::Kind::Status, text};
}

std::vector<HelperLine> HelperLineCutter::consume(QByteArrayView bytes)
{
    std::vector<HelperLine> lines;
    while (!bytes.isEmpty()) {
        const qsizetype feed = bytes.indexOf('\n');
        const QByteArrayView head = feed < 0 ? bytes : bytes.first(feed);
        if (!skippingOverlongLine_) {
            // The limit counts the whole line: 65,000 buffered bytes plus a 600-byte piece exceed
            // 65,536, so the buffer is emptied and everything up to the next line feed is skipped.
            if (lineBuffer_.size() + head.size() > maximumLineBytes) {
                lineBuffer_.clear();
                skippingOverlongLine_ = true;
            } else {
                lineBuffer_.append(head);
            }
        }
        if (feed < 0)
            break;
        if (!skippingOverlongLine_) {
            if (auto line = routeHelperLine(lineBuffer_))
                lines.push_back(std::move(*line));
        }
        lineBuffer_.clear();
        skippingOverlongLine_ = false;
        bytes = bytes.sliced(feed + 1);
    }
    return lines;
}

void HelperLineCutter::clear()
{
    lineBuffer_.clear();
    skippingOverlongLine_ = false;
}

} // namespace tarnel
