// Zoom model, status history and overlay rules.

#include "app/window/overlay/preview_overlay_rules.h"
#include "app/window/status/status_history.h"
#include "app/window/view/zoom_model.h"
#include "app/window/widgets/tarnel_theme.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tarnel
{
namespace
{

TEST(ZoomModel, SliderMapsToFactor)
{
    // The slider's minimum gives no zoom, each step from there adds 0.2, and the maximum is 5×.
    EXPECT_DOUBLE_EQ(zoomFactorForSliderValue(zoomSliderMinimum), 1.0);
    EXPECT_DOUBLE_EQ(zoomFactorForSliderValue(1), 1.2);
    EXPECT_DOUBLE_EQ(zoomFactorForSliderValue(zoomSliderMaximum), 5.0);
}

TEST(ZoomModel, AnimationEasesFromStartToTargetIn160ms)
{
    const ZoomAnimation animation{1.0, 2.0, 10.0};
    // The animation runs from 1.0 to 2.0 starting at 10.0 s. Progress p is (now-10)/0.16, and the
    // value holds at the start before 10.0 and at the target after 10.16. It is symmetric: 0.15625
    // above the start at p = 0.25 and 0.15625 below the target at p = 0.75.
    const std::pair<double, double> cases[] = {
        {9.0, 1.0},   {10.0, 1.0},      {10.04, 1.15625}, // p = 0.25: 0.25² × 2.5
        {10.08, 1.5}, {10.12, 1.84375}, {10.16, 2.0},     {11.0, 2.0},
    };
    for (const auto &[now, factor] : cases)
        EXPECT_NEAR(animation.factorAt(now), factor, 1e-9) << now;
    EXPECT_FALSE(animation.isFinished(10.159));
    // The animation counts as finished exactly at start plus 0.16 s.
    EXPECT_TRUE(animation.isFinished(10.16));
}

TEST(StatusHistory, KeepsTheLast24StampedLines)
{
    StatusHistory history;
    for (int i = 0; i < 30; ++i)
        history.record(QStringLiteral("line %1").arg(i), QTime(14, 3, 27));
    const QStringList &entries = history.entries();
    ASSERT_EQ(entries.size(), StatusHistory::capacity);
    EXPECT_EQ(entries.front(), QStringLiteral("[14:03:27] line 6"));
    EXPECT_EQ(entries.back(), QStringLiteral("[14:03:27] line 29"));

    // Identical texts are not merged: each record adds its own stamped line.
    StatusHistory repeated;
    repeated.record(QStringLiteral("Camera connected"), QTime(9, 5, 1));
    repeated.record(QStringLiteral("Camera connected"), QTime(9, 5, 2));
    EXPECT_EQ(repeated.entries(), QStringList({QStringLiteral("[09:05:01] Camera connected"),
                                               QStringLiteral("[09:05:02] Camera connected")}));
}

TEST(OverlayRules, BlackMessageDropsABlankSubtitle)
{
    const QString title = QStringLiteral("Camera unavailable");
    // A subtitle of only whitespace, or a null one, is dropped. A non-blank subtitle is kept as
    // given, spaces included, after a newline.
    EXPECT_EQ(blackMessageText(title, QStringLiteral(" \n\t ")), title);
    EXPECT_EQ(blackMessageText(title, QString()), title);
    EXPECT_EQ(blackMessageText(title, QStringLiteral(" Retrying ")), title + QStringLiteral("\n Retrying "));
}

TEST(OverlayRules, ToastAccentByKind)
{
    EXPECT_EQ(toastAccentForKind(QStringLiteral("success")), TarnelTheme::successGreen);
    EXPECT_EQ(toastAccentForKind(QStringLiteral("record")), TarnelTheme::recordRed);
    EXPECT_EQ(toastAccentForKind(QStringLiteral("saving")), TarnelTheme::secondaryText);
    // Every kind outside the three listed, including the empty string, gets blue.
    for (const char *kind : {"mirror", "rotation", "info", "anything", ""})
        EXPECT_EQ(toastAccentForKind(QString::fromLatin1(kind)), TarnelTheme::blue) << kind;
}

TEST(Theme, ColoursComeFromTheirHexValues)
{
    EXPECT_EQ(TarnelTheme::windowBackground, QColor(0x14, 0x17, 0x1C));
    EXPECT_EQ(TarnelTheme::errorRed, QColor(0xF8, 0x71, 0x71));
    // Alpha is stored in 8 bits, so 0.5 can only come back within 1/255.
    EXPECT_NEAR(vsColor(0x3B82F6, 0.5).alphaF(), 0.5, 1.0 / 255);
}

} // namespace
} // namespace tarnel
