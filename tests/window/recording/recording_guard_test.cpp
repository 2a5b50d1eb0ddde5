// The recording guard's rules, to the byte and to the second, and the save-folder checks.

#include "app/core/output_folder.h"
#include "app/core/recording_guard.h"
#include "app/core/settings.h"
#include "tests/core/settings/user_home_fixture.h"

#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

TEST(RecordingGuard, ElapsedTime)
{
    // A missing, zero or negative time reads 00:00. Seconds are truncated rather than rounded, so
    // 7.9 gives 00:07 and 3599.99 gives 59:59. From 3600 an hours field appears, so 36059 gives
    // 10:00:59.
    const std::pair<std::optional<double>, const char *> cases[] = {
        {std::nullopt, "00:00"}, {0.0, "00:00"},     {-3.0, "00:00"},    {7.9, "00:07"},
        {3599.99, "59:59"},      {3600, "01:00:00"}, {3661, "01:01:01"}, {36000 + 59, "10:00:59"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(formattedRecordingElapsedTime(seconds), text) << (seconds ? *seconds : -1);
}

TEST(RecordingGuard, FreeSpaceLimitsToTheByte)
{
    // Starting needs at least 2'147'483'648 bytes: exactly that passes and one byte less is
    // refused. An unknown amount never blocks. The refusal carries the formatted byte count as its
    // detail.
    EXPECT_FALSE(freeSpaceProblemBeforeRecording(2'147'483'648));
    EXPECT_FALSE(freeSpaceProblemBeforeRecording(std::nullopt));
    const auto refused = freeSpaceProblemBeforeRecording(2'147'483'647);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->en, "Not enough disk space to start recording. Available: ");
    EXPECT_EQ(refused->detail, formatByteCount(2'147'483'647));

    // The same rule applies while recording, with a limit of 1'073'741'824 bytes, half the start
    // limit.
    EXPECT_FALSE(freeSpaceProblemDuringRecording(1'073'741'824));
    EXPECT_FALSE(freeSpaceProblemDuringRecording(std::nullopt));
    const auto stopped = freeSpaceProblemDuringRecording(1'073'741'823);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->en, "Disk space is low. Recording stopped automatically. Available: ");
}

TEST(RecordingGuard, MeasuresAtOnceThenEveryFiveSeconds)
{
    DiskSpaceCheckSchedule schedule;
    // The first call is due at once. After that a call is due only when 5 s have passed since the
    // last due one: 104.99 is not due and 105.0 is. reset makes the next call due again right
    // away.
    EXPECT_TRUE(schedule.takeDue(100.0));
    EXPECT_FALSE(schedule.takeDue(100.5));
    EXPECT_FALSE(schedule.takeDue(104.99));
    EXPECT_TRUE(schedule.takeDue(105.0));
    schedule.reset();
    EXPECT_TRUE(schedule.takeDue(105.5));
}

TEST(RecordingGuard, FileNameIsTheTimestampAndExtension)
{
    // The path is the folder, a slash, the timestamp, a dot and the extension.
    EXPECT_EQ(captureFilePath("/data/TARNEL", "2026-12-05-143005-042", "mov"),
              "/data/TARNEL/2026-12-05-143005-042.mov");
}

using OutputFolderTest = testing::UserHomeTest;

TEST_F(OutputFolderTest, UsableFolderIsKept)
{
    const OutputFolderCheck check = ensureOutputFolderReady(path("mine"));
    EXPECT_TRUE(check.ready);
    EXPECT_EQ(check.folder, path("mine"));
    EXPECT_FALSE(check.message);
    EXPECT_FALSE(check.alert);
}

TEST_F(OutputFolderTest, UnusableFolderFallsBackWithItsMessage)
{
    // A plain file named blocked makes blocked/photos impossible to create. The check falls back
    // to the pictures folder, stores it as the new default and stays ready with a message but no
    // alert.
    placeFile("blocked");
    const OutputFolderCheck check = ensureOutputFolderReady(path("blocked/photos"));
    EXPECT_TRUE(check.ready);
    EXPECT_EQ(check.folder, picturesFolder());
    ASSERT_TRUE(check.message);
    EXPECT_EQ(check.message->en, "Save folder was not writable. Using safe folder: ");
    EXPECT_EQ(check.message->detail, picturesFolder());
    EXPECT_FALSE(check.alert);
    EXPECT_EQ(stored(outputFolderDefaultsKey).toString(), picturesFolder());
}

TEST_F(OutputFolderTest, NothingWritableIsRefusedWithAnAlert)
{
    // With Pictures and data also blocked by files, no folder can be used. The check reports not
    // ready, names fallbackFolder in its message and raises an alert.
    placeFile("blocked");
    placeFile("Pictures");
    placeFile("data");
    const OutputFolderCheck check = ensureOutputFolderReady(path("blocked/photos"));
    EXPECT_FALSE(check.ready);
    ASSERT_TRUE(check.message);
    EXPECT_EQ(check.message->en, "Cannot write to save folder: ");
    EXPECT_EQ(check.message->detail, fallbackFolder());
    EXPECT_TRUE(check.alert);
}

TEST_F(OutputFolderTest, ChosenFolderIsTakenOnlyWhenWritable)
{
    // A writable choice is accepted and stored. A path that is a file is refused with itself as
    // the detail, and the stored folder keeps the earlier choice.
    const FolderChoiceResult taken = applyChosenOutputFolder(path("chosen"));
    EXPECT_TRUE(taken.accepted);
    EXPECT_EQ(stored(outputFolderDefaultsKey).toString(), path("chosen"));

    placeFile("file");
    const FolderChoiceResult refused = applyChosenOutputFolder(path("file"));
    EXPECT_FALSE(refused.accepted);
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->en, "Cannot write to selected folder: ");
    EXPECT_EQ(refused.refusal->detail, path("file"));
    EXPECT_EQ(stored(outputFolderDefaultsKey).toString(), path("chosen")); // unchanged
}

} // namespace
} // namespace tarnel
