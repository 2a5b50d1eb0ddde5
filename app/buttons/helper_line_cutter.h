#pragma once
// Cuts the button helper's merged standard output and error into lines. Bytes arrive in reads of
// any size; a line ends with a line feed. Each line is decoded as UTF-8 (a line that is not valid
// UTF-8 is dropped) and trimmed of white space at both ends (the carriage return of a CR LF goes
// with it); an empty result is dropped. A line that begins with "EVENT " is a button event, named
// by the text after those six characters; every other line is a status text, kept whole.
//
// Plain value; used on one thread at a time.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace tarnel
{

struct HelperLine {
    enum class Kind { Event, Status };
    Kind kind = Kind::Status;
    QString text;
    bool operator==(const HelperLine &) const = default;
};

// One line without its line feed: the routed line, or none when it is dropped.
std::optional<HelperLine> routeHelperLine(QByteArrayView line);

class HelperLineCutter
{
  public:
    // The tool's lines are a few hundred bytes at most. A child that writes more than this
    // without a line feed loses that line rather than growing the buffer without end.
    static constexpr qsizetype maximumLineBytes = 64 * 1024;

    // Appends received bytes and returns the lines they complete, in order.
    std::vector<HelperLine> consume(QByteArrayView bytes);
    void clear();
    // Bytes after the last line feed, waiting for the rest of their line.
    const QByteArray &lineBuffer() const { return lineBuffer_; }

  private:
    QByteArray lineBuffer_;
    bool skippingOverlongLine_ = false; // drop everything up to the next line feed
};

} // namespace tarnel
