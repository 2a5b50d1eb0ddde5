/*
 * Checks the shared tool helpers. Three tables pin how libusb error numbers, libusb transfer
 * statuses and driver errno values map onto PlatformCode values, and formatPlatformCode is checked
 * on how it renders those codes as text. The line outputs must join a kind and a text into one
 * line, and the stdio one must keep whole lines apart when two threads print at once. Each table
 * test loops over its cases and labels a failing check with its input, so one run reports every
 * wrong mapping rather than stopping at the first.
 */
#include "tools/common/line_output.h"
#include "tools/common/platform_code.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <thread>

namespace tarnel::tool
{
namespace
{

struct CodeCase {
    int input;
    PlatformCode expected;
};

TEST(PlatformCode, LibusbErrorsMapOntoTheProtocolCodes)
{
    // The last row, -1234, is no libusb error code; it must land on the same code as
    // LIBUSB_ERROR_OTHER, so an unknown value falls back there.
    const CodeCase cases[] = {
        {LIBUSB_SUCCESS, 0x00000000},
        {LIBUSB_ERROR_NOT_FOUND, 0xe00002f0},
        {LIBUSB_ERROR_BUSY, 0xe00002c5},
        {LIBUSB_ERROR_NOT_SUPPORTED, 0xe00002c7},
        {LIBUSB_ERROR_ACCESS, 0xe00002c1},
        {LIBUSB_ERROR_NO_DEVICE, 0xe00002c0},
        {LIBUSB_ERROR_INVALID_PARAM, 0xe00002c2},
        {LIBUSB_ERROR_TIMEOUT, 0xe00002d6},
        {LIBUSB_ERROR_INTERRUPTED, 0xe00002eb},
        {LIBUSB_ERROR_NO_MEM, 0xe00002bd},
        {LIBUSB_ERROR_PIPE, 0xe000404f},
        {LIBUSB_ERROR_OVERFLOW, 0xe00002e8},
        {LIBUSB_ERROR_IO, 0xe00002ca},
        {LIBUSB_ERROR_OTHER, 0xe00002bc},
        {-1234, 0xe00002bc},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(platformCodeFromLibusbError(c.input), c.expected) << "libusb error " << c.input;
}

TEST(PlatformCode, TransferStatusesMapOntoTheProtocolCodes)
{
    // Status 99 lies outside the libusb transfer statuses and must share the fallback code with
    // LIBUSB_ERROR_OTHER.
    const CodeCase cases[] = {
        {LIBUSB_TRANSFER_COMPLETED, 0x00000000}, {LIBUSB_TRANSFER_ERROR, 0xe00002ca},
        {LIBUSB_TRANSFER_TIMED_OUT, 0xe00002d6}, {LIBUSB_TRANSFER_CANCELLED, 0xe00002eb},
        {LIBUSB_TRANSFER_STALL, 0xe000404f},     {LIBUSB_TRANSFER_NO_DEVICE, 0xe00002c0},
        {LIBUSB_TRANSFER_OVERFLOW, 0xe00002e8},  {99, 0xe00002bc},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(platformCodeFromTransferStatus(c.input), c.expected) << "transfer status " << c.input;
}

TEST(PlatformCode, DriverErrnosMapOntoTheProtocolCodes)
{
    // Errno 0 maps to zero like LIBUSB_SUCCESS, and ERANGE lands on the same code as the unknown
    // inputs of the other two tables.
    const CodeCase cases[] = {
        {0, 0x00000000},      {ENOENT, 0xe00002f0}, {EBUSY, 0xe00002c5},  {ENOTTY, 0xe00002c7},
        {EACCES, 0xe00002c1}, {ENODEV, 0xe00002c0}, {EINVAL, 0xe00002c2}, {ETIMEDOUT, 0xe00002d6},
        {EIO, 0xe00002ca},    {EPIPE, 0xe000404f},  {ERANGE, 0xe00002bc},
    };
    for (const CodeCase &c : cases)
        EXPECT_EQ(platformCodeFromErrno(c.input), c.expected) << "errno " << c.input;
}

TEST(PlatformCode, FormatsAsEightLowerCaseHexDigits)
{
    EXPECT_EQ(formatPlatformCode(0xe00002f0), "0xe00002f0");
    EXPECT_EQ(formatPlatformCode(0), "0x00000000");
    // Upper-case input digits still come out lower case, and zero keeps all eight digits.
    EXPECT_EQ(formatPlatformCode(0xE000404F), "0xe000404f");
}

TEST(LineOutput, FormatsKindAndText)
{
    RecordingLineOutput output;
    // formatText takes printf-style arguments, so 50 and 1 fill the two %d; print puts one space
    // between the kind and the text.
    output.print("STATUS", formatText("poll=%dms photo=%d", 50, 1));
    output.print("EVENT", "PHOTO");
    EXPECT_EQ(output.lines(), (std::vector<std::string>{"STATUS poll=50ms photo=1", "EVENT PHOTO"}));
}

// Two threads writing long lines at once: every line must arrive whole, and each is flushed, so a
// reader of the stream sees it without the writer closing anything.
TEST(LineOutput, StdioLinesOfTwoThreadsNeverInterleave)
{
    std::FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    StdioLineOutput output(stream);
    const std::string longA(3000, 'a');
    const std::string longB(3000, 'b');
    auto writer = [&](const std::string &text) {
        for (int i = 0; i < 200; ++i)
            output.print("RAW", text);
    };
    std::thread first(writer, longA);
    std::thread second(writer, longB);
    first.join();
    second.join();

    std::rewind(stream);
    std::set<std::string> distinct;
    // 4096 bytes hold a whole 3005-byte line ("RAW ", 3000 letters, newline) plus its terminator,
    // so each fgets call returns exactly one line.
    char buffer[4096];
    int lineCount = 0;
    while (std::fgets(buffer, sizeof buffer, stream)) {
        distinct.insert(buffer);
        ++lineCount;
    }
    std::fclose(stream);
    // Two threads times 200 prints give 400 lines; a line split by the other thread would change
    // this count or add a third distinct string below.
    EXPECT_EQ(lineCount, 400);
    EXPECT_EQ(distinct, (std::set<std::string>{"RAW " + longA + "\n", "RAW " + longB + "\n"}));
}

} // namespace
} // namespace tarnel::tool
