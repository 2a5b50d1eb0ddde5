/*
 * Tests how the settings readers turn stored values, which may be missing, of the wrong type or
 * malformed, into usable settings, each inside the throw-away home of UserHomeTest. Out-of-range
 * or unreadable values fall back to the same defaults as no setting at all. Also tests the
 * timestamp used in file names, for a fixed time and under an Arabic locale.
 */
#include "app/core/settings.h"
#include "user_home_fixture.h"

#include <QRegularExpression>

namespace tarnel
{
namespace
{

using SettingsReaders = testing::UserHomeTest;

TEST_F(SettingsReaders, NoSettingsReadAsDefaults)
{
    // The defaults are rotation 0, no mirror, mov, jpg and zoom 0.
    EXPECT_EQ(savedRotationDegrees(), 0);
    EXPECT_FALSE(savedHorizontalMirror());
    EXPECT_EQ(currentVideoFormatExtension(), "mov");
    EXPECT_EQ(currentPhotoFormatExtension(), "jpg");
    EXPECT_EQ(savedZoomSliderValue(), 0.0);
}

TEST_F(SettingsReaders, ZoomIsNotKeptBetweenRuns)
{
    // A stored zoom is ignored and always reads as 0.
    store(imageZoomDefaultsKey, 4.5);
    EXPECT_EQ(savedZoomSliderValue(), 0.0);
}

TEST_F(SettingsReaders, RotationKeepsOnlyQuarterTurns)
{
    // Only 0, 90, 180 and 270 are kept, including the string "90". Other angles, negatives, 360,
    // words and "90.5" all read as 0.
    const std::vector<std::pair<QVariant, int>> cases = {
        {0, 0},   {90, 90}, {180, 180}, {270, 270},    {45, 0},
        {-90, 0}, {360, 0}, {"90", 90}, {"ninety", 0}, {"90.5", 0},
    };
    for (const auto &[value, expected] : cases) {
        store(rotationDefaultsKey, value);
        EXPECT_EQ(savedRotationDegrees(), expected) << value.toString().toStdString();
    }
}

TEST_F(SettingsReaders, MirrorIsOnOnlyWhenClearlySet)
{
    // "true", 1 and "YES" read as on. Unrecognised text reads as off.
    const std::vector<std::pair<QVariant, bool>> cases = {
        {true, true}, {false, false}, {"true", true}, {"false", false},
        {1, true},    {0, false},     {"YES", true},  {"garbage", false},
    };
    for (const auto &[value, expected] : cases) {
        store(mirrorDefaultsKey, value);
        EXPECT_EQ(savedHorizontalMirror(), expected) << value.toString().toStdString();
    }
}

TEST_F(SettingsReaders, FormatsAreLowerCasedAndLimitedToTheKnownTwo)
{
    // Matching ignores case. Unknown or empty formats fall back to mov for video and jpg for
    // photos.
    const std::vector<std::pair<QString, QString>> video = {
        {"mp4", "mp4"}, {"MP4", "mp4"}, {"mov", "mov"}, {"avi", "mov"}, {"", "mov"}};
    for (const auto &[value, expected] : video) {
        store(videoFormatDefaultsKey, value);
        EXPECT_EQ(currentVideoFormatExtension(), expected) << value.toStdString();
    }
    const std::vector<std::pair<QString, QString>> photo = {
        {"png", "png"}, {"PNG", "png"}, {"jpg", "jpg"}, {"tiff", "jpg"}, {"", "jpg"}};
    for (const auto &[value, expected] : photo) {
        store(photoFormatDefaultsKey, value);
        EXPECT_EQ(currentPhotoFormatExtension(), expected) << value.toStdString();
    }
}

TEST(FileTimestamp, FormatsLocalTimeWithMilliseconds)
{
    // The shape is year-month-day, then hours, minutes and seconds, then milliseconds padded to
    // three digits, as the second example shows.
    const QDateTime moment(QDate(2026, 12, 5), QTime(14, 30, 5, 42));
    EXPECT_EQ(timestampString(moment), "2026-12-05-143005-042");
    EXPECT_EQ(timestampString(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5, 6))), "2027-01-02-030405-006");
    // The same millisecond gives the same name; callers add no counter.
    EXPECT_EQ(timestampString(moment), timestampString(moment));
}

TEST(FileTimestamp, CurrentTimeHasTheFileNameShapeInAnyLanguage)
{
    // File names keep ASCII digits even when the interface shows Arabic-Indic ones.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}-[0-9]{3}$"));
    // A default-constructed QLocale copies the current default, so it can be restored afterwards.
    // It is restored before the check, so later tests see the original locale.
    const QLocale previous;
    // Egyptian Arabic writes Arabic-Indic digits, which must not reach the file name.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString name = timestampString();
    QLocale::setDefault(previous);
    EXPECT_TRUE(shape.match(name).hasMatch()) << name.toStdString();
}

} // namespace
} // namespace tarnel
