/*
 * Checks formatByteCount against a table of counts. Nothing reads as Unknown and zero as Zero KB.
 * Counts below 1000 read as bytes, and larger counts use units of 1000 with the rounding the table
 * shows, down to negative values and the int64 limits.
 */
#include "app/core/settings.h"

#include <gtest/gtest.h>
#include <limits>

namespace tarnel
{
namespace
{

TEST(ByteCountText, ReadsLikeTheFileStyle)
{
    // 999'999 is about 999.999 KB, which rounds to 1000 KB, so it reads as 1 MB.
    const std::vector<std::pair<std::optional<std::int64_t>, QString>> cases = {
        {std::nullopt, "Unknown"},
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {999'499, "999 KB"},
        {999'999, "1 MB"},
        {1'200'000, "1.2 MB"},
        {124'560'000, "124.6 MB"},
        {1'000'000'000, "1 GB"},
        {2'147'483'648, "2.15 GB"},
        {1'073'741'824, "1.07 GB"},
        {499'960'000'000, "499.96 GB"},
        {1'500'000'000'000, "1.5 TB"},
        {-1, "-1 byte"},
        {-2'150'000'000, "-2.15 GB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
    };
    for (const auto &[bytes, expected] : cases)
        EXPECT_EQ(formatByteCount(bytes), expected) << (bytes ? *bytes : -999);
}

} // namespace
} // namespace tarnel
