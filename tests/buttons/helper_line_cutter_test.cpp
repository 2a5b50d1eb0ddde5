/*
 * Checks that HelperLineCutter turns raw byte reads into whole lines. It splits on LF, trims
 * blanks and CR from each line, and drops lines that are empty or not valid UTF-8. A trimmed line
 * that starts with "EVENT " becomes an Event with that prefix removed; any other line stays a
 * whole Status. Trimming happens before the prefix is removed, so "EVENT  PHOTO" gives " PHOTO",
 * and "EVENT " trims to "EVENT", which is then a Status. An unfinished tail waits in lineBuffer,
 * and the second test checks the length limit.
 */
#include "app/buttons/helper_line_cutter.h"

#include "tests/core/l10n/qstring_print.h"

#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

using Kind = HelperLine::Kind;

// Sends each read to consume in order on the same cutter and joins the returned lines, so a line
// that spans reads is checked just as it would arrive from one stream.
std::vector<HelperLine> feed(HelperLineCutter &cutter, std::initializer_list<QByteArray> reads)
{
    std::vector<HelperLine> lines;
    for (const QByteArray &read : reads) {
        for (HelperLine &line : cutter.consume(read))
            lines.push_back(std::move(line));
    }
    return lines;
}

TEST(HelperLineCutter, CutsDecodesTrimsAndRoutes)
{
    const struct {
        const char *name;
        std::initializer_list<QByteArray> reads;
        std::vector<HelperLine> expected;
        // The bytes lineBuffer must still hold after all reads: the unterminated tail, or empty.
        QByteArray left;
    } cases[] = {
        {"CR LF", {"EVENT PHOTO\r\n"}, {{Kind::Event, "PHOTO"}}, ""},
        {"split read", {"EVE", "NT ZOOM_IN\n"}, {{Kind::Event, "ZOOM_IN"}}, ""},
        {"three in one read",
         {"EVENT ZOOM_IN\nSTATUS a\nEVENT PHOTO\n"},
         {{Kind::Event, "ZOOM_IN"}, {Kind::Status, "STATUS a"}, {Kind::Event, "PHOTO"}},
         ""},
        {"blank and empty lines", {"\n   \n\t\r\n"}, {}, ""},
        {"EVENT alone", {"EVENT \n"}, {{Kind::Status, "EVENT"}}, ""},
        {"two blanks after EVENT", {"EVENT  PHOTO\n"}, {{Kind::Event, " PHOTO"}}, ""},
        {"status kept whole",
         {"STATUS USB device opened. Polling physical Zoom+/Zoom- UVC control.\n"},
         {{Kind::Status, "STATUS USB device opened. Polling physical Zoom+/Zoom- UVC control."}},
         ""},
        {"invalid UTF-8 dropped, neighbours kept",
         {"STATUS \xff\n", "EVENT \xc0\xaf\n", "EVENT \xed\xa0\x80\n", "EVENT PHOTO\n"},
         {{Kind::Event, "PHOTO"}},
         ""},
        {"valid UTF-8 kept", {"STATUS 按键\n"}, {{Kind::Status, QString::fromUtf8("STATUS 按键")}}, ""},
        {"partial line waits", {"STATUS done\nSTAT"}, {{Kind::Status, "STATUS done"}}, "STAT"},
        {"multi-byte character split across reads",
         {"STATUS \xe6\x8c", "\x89\n"},
         {{Kind::Status, QString::fromUtf8("STATUS 按")}},
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cutter for each case, so one case's buffered tail cannot leak into the next.
        HelperLineCutter cutter;
        EXPECT_EQ(feed(cutter, c.reads), c.expected);
        EXPECT_EQ(cutter.lineBuffer(), c.left);
    }
}

TEST(HelperLineCutter, DropsAnOverlongLineAndGoesOn)
{
    HelperLineCutter cutter;
    // Each chunk is just over half the limit, so "STATUS " plus two chunks already passes
    // maximumLineBytes; the third shows the line stays dropped while it keeps running.
    const QByteArray chunk(HelperLineCutter::maximumLineBytes / 2 + 1, 'x');
    EXPECT_TRUE(feed(cutter, {"STATUS ", chunk, chunk, chunk}).empty());
    EXPECT_TRUE(cutter.lineBuffer().isEmpty()); // nothing kept while the line runs on
    // The "xx\n" ends the overlong line, which is discarded, and the cutter picks up again with
    // the next line.
    EXPECT_EQ(feed(cutter, {"xx\nEVENT PHOTO\n"}), (std::vector<HelperLine>{{Kind::Event, "PHOTO"}}));

    // A line of exactly the limit still counts.
    const QByteArray longest = "STATUS " + QByteArray(HelperLineCutter::maximumLineBytes - 7, 'y');
    // longest is the 7 bytes of "STATUS " plus limit−7 'y' bytes, exactly maximumLineBytes. As a
    // Status it keeps its prefix, so its text length equals the limit.
    const auto lines = feed(cutter, {longest, "\n"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.size(), HelperLineCutter::maximumLineBytes);
}

} // namespace
} // namespace tarnel
