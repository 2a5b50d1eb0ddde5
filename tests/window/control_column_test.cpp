// The control column at the window's default size: every card fits without scrolling and the
// Status card ends at least 12 above the content's bottom, in a long, a short and a right-to-left
// language, with the REC row shown and a three-line status; and the zoom slider's filled part
// runs from the minimum's end to the handle in both directions of writing. Writes the pictures
// it looks at when TARNEL_SHOTS_DIR names a folder.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/core/localization.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/window/layout/window_layout_metrics.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

namespace tarnel
{
namespace
{

// How much of each third of the slider's groove is drawn in the fill colour, leading third first
// in screen order (left to right).
std::array<int, 3> filledThirds(QSlider *slider)
{
    const QImage image = slider->grab().toImage();
    std::array<int, 3> filled{};
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 200 && c.red() < 100)
            ++filled[std::min(2, x * 3 / image.width())];
    }
    return filled;
}

} // namespace

class ControlColumnTest : public QObject
{
    Q_OBJECT
  private slots:
    void init() { openSettings()->clear(); }
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    void fitsAtTheDefaultSize_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"en", "de", "ar", "fr", "ja", "zh-Hans"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }

    void fitsAtTheDefaultSize()
    {
        QFETCH(QString, language);
        openSettings()->setValue(QLatin1String(languageDefaultsKey), language);
        WindowHarness h;
        h.window->showWindow();
        h.finishLaunching();
        h.deliverFrame();
        h.window->session().recordingStarted(h.access->camera(), QStringLiteral("/tmp/a.mov"));
        h.advance(3.0);
        QWidget *window = h.window->window();
        QCOMPARE(window->size(), QSize(layout::windowWidth, layout::windowHeight));
        QTest::qWait(30);
        h.window->statusLine().setSteadyStatusText(
            QStringLiteral("Save folder was not writable. Using safe folder: /home/someone/Pictures/TARNEL "
                           "and a name long enough to fill the third line of the status card"));
        QTest::qWait(30); // let the layouts settle
        QLabel *status = h.access->status();
        QVERIFY(status->height() >= 3 * status->fontMetrics().lineSpacing());
        QVERIFY(h.access->widgets().recIndicatorLabel->isVisible());

        const QString folder = qEnvironmentVariable("TARNEL_SHOTS_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(
                window->grab().save(folder + QStringLiteral("/column-") + language + QStringLiteral(".png")));
        }

        auto *scroll = qobject_cast<QScrollArea *>(h.access->status()->window()->findChild<QScrollArea *>());
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QWidget *statusCard = h.access->status()->parentWidget();
        const int statusBottom = statusCard->mapTo(window, QPoint(0, statusCard->height())).y();
        QVERIFY2(statusBottom <= window->height() - 12,
                 qPrintable(
                     QStringLiteral("Status card ends at %1 of %2").arg(statusBottom).arg(window->height())));

        // Smaller than the default, the column scrolls rather than being cut off.
        window->resize(layout::minimumWindowWidth, layout::minimumWindowHeight);
        QTest::qWait(30);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    void zoomSliderFillsFromTheMinimum_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << QStringLiteral("en");
        QTest::newRow("right to left") << QStringLiteral("ar");
    }

    void zoomSliderFillsFromTheMinimum()
    {
        QFETCH(QString, language);
        openSettings()->setValue(QLatin1String(languageDefaultsKey), language);
        WindowHarness h;
        h.window->showWindow();
        QSlider *slider = h.access->zoomSlider();
        const bool rightToLeft = language == QLatin1String("ar");
        QCOMPARE(slider->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const auto leadingEnd = [&](const std::array<int, 3> &thirds) { return thirds[rightToLeft ? 2 : 0]; };
        const auto trailingEnd = [&](const std::array<int, 3> &thirds) {
            return thirds[rightToLeft ? 0 : 2];
        };

        // At 1x nothing is filled; halfway the minimum's third is; at the maximum all of it.
        slider->setValue(0);
        std::array<int, 3> thirds = filledThirds(slider);
        QCOMPARE(thirds[0] + thirds[1] + thirds[2], 0);
        slider->setValue(10);
        thirds = filledThirds(slider);
        QVERIFY(leadingEnd(thirds) > 40);
        QCOMPARE(trailingEnd(thirds), 0);
        slider->setValue(20);
        thirds = filledThirds(slider);
        QVERIFY(leadingEnd(thirds) > 40 && thirds[1] > 40 && trailingEnd(thirds) > 40);
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::ControlColumnTest)
#include "control_column_test.moc"
