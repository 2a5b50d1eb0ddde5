// The window as built, and the view: zoom with its animation, mirror, rotation.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/core/settings_store.h"
#include "app/window/widgets/segmented_control.h"

namespace tarnel
{

class MainWindowViewTest : public QObject
{
    Q_OBJECT
  private slots:
    void init() { openSettings()->clear(); }

    void windowAsBuilt()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        QWidget *window = h.window->window();
        QCOMPARE(window->windowTitle(), QStringLiteral("TARNEL"));
        QCOMPARE(window->minimumSize(), QSize(1060, 680));
        window->show();
        // Qt clamps a resize below the minimum size, so the window stays at 1060x680, and the
        // preview container must still get at least 760x460 of that area.
        window->resize(600, 400);
        QCOMPARE(window->size(), QSize(1060, 680));
        QVERIFY(a.previewContainer()->width() >= 760);
        QVERIFY(a.previewContainer()->height() >= 460);
        // With settings cleared by init, a fresh window starts at slider 0 and factor 1.0, shows
        // the first language entry and has rotation segment 0 selected.
        QCOMPARE(a.zoomSlider()->value(), 0);
        QCOMPARE(a.zoomFactor(), 1.0);
        QCOMPARE(a.languagePopup()->currentIndex(), 0);
        QCOMPARE(a.languagePopup()->currentText(), QStringLiteral("Auto / System"));
        QCOMPARE(a.snapButton()->toolTip(), QStringLiteral("Shortcut: Space"));
        QCOMPARE(a.zoomOutButton()->toolTip(), QStringLiteral("Shortcut: -"));
        QCOMPARE(a.rotation()->selectedSegment(), 0);
    }

    // Each row pairs a stored rotation and language code with the segment and popup title the
    // window should show on opening. A stored 90 selects segment 1 and 270 selects segment 3,
    // while a stored 45 and an unlisted code both fall back to segment 0 and the first language
    // entry.
    void savedViewSettingsAreRestored_data()
    {
        QTest::addColumn<QVariant>("savedRotation");
        QTest::addColumn<QString>("savedLanguage");
        QTest::addColumn<int>("rotationSegment");
        QTest::addColumn<QString>("languageTitle");
        QTest::newRow("90 and German")
            << QVariant(90) << QStringLiteral("de") << 1 << QStringLiteral("Deutsch");
        QTest::newRow("270 and Japanese")
            << QVariant(270) << QStringLiteral("ja") << 3 << QStringLiteral("日本語");
        QTest::newRow("unlisted values")
            << QVariant(45) << QStringLiteral("tlh") << 0 << QStringLiteral("Auto / System");
    }

    void savedViewSettingsAreRestored()
    {
        QFETCH(QVariant, savedRotation);
        QFETCH(QString, savedLanguage);
        QFETCH(int, rotationSegment);
        QFETCH(QString, languageTitle);
        openSettings()->setValue(QStringLiteral("TarnelRotationDegrees"), savedRotation);
        openSettings()->setValue(QStringLiteral("TarnelLanguageCode"), savedLanguage);
        // Mirror is also stored as on, yet the zoom slider must still open at 0, so no stored
        // setting changes the starting zoom.
        openSettings()->setValue(QStringLiteral("TarnelHorizontalMirror"), true);
        WindowHarness h;
        QCOMPARE(h.access->rotation()->selectedSegment(), rotationSegment);
        QCOMPARE(h.access->languagePopup()->currentText(), languageTitle);
        QCOMPARE(h.access->zoomSlider()->value(), 0);
        // Clears the store again so the values written by this row do not outlast it.
        openSettings()->clear();
    }

    void zoomStopsAtItsLimits()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        // Slider position 20 is the top of the range and gives factor 5.0; advancing 0.2 s lets
        // the animation reach it.
        a.zoomSlider()->setValue(20); // the user drags to the end
        h.advance(0.2);
        QCOMPARE(a.zoomFactor(), 5.0);
        // A further step at the maximum changes neither slider nor factor and starts no animation;
        // decreaseZoom at the minimum behaves the same way.
        h.window->viewState().increaseZoom();
        QCOMPARE(a.zoomSlider()->value(), 20);
        QCOMPARE(a.zoomFactor(), 5.0);
        QVERIFY(!a.zoomAnimating());

        h.window->viewState().resetZoom();
        h.advance(0.2);
        h.window->viewState().decreaseZoom();
        QCOMPARE(a.zoomSlider()->value(), 0);
        QCOMPARE(a.zoomFactor(), 1.0);
        QVERIFY(!a.zoomAnimating());
    }

    void zoomBeforeTheFirstFrameTakesEffectOnIt()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        // Before any frame has arrived a zoom step applies at once without animating. The first
        // 960x540 frame is then cropped by 1.2: 960 / 1.2 = 800 and 540 / 1.2 = 450.
        h.window->viewState().increaseZoom();
        QVERIFY(!a.zoomAnimating());
        QCOMPARE(a.zoomFactor(), 1.2);
        h.deliverFrame(960, 540);
        QCOMPARE(a.preview()->image().size(), QSize(800, 450));
    }

    void retargetingContinuesFromTheCurrentFactor()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        h.window->viewState().increaseZoom();
        QVERIFY(a.zoomAnimating());
        // After 0.08 s the factor is still between 1.0 and 1.2, so one step takes longer than
        // that.
        h.advance(0.08);
        const double midway = a.zoomFactor();
        QVERIFY(midway > 1.0 && midway < 1.2);

        // The new target is 1.4, two steps above 1.0, and the animation continues from the midway
        // value. About 0.18 s more, 1/60 plus 0.16, brings it there.
        h.window->viewState().increaseZoom(); // a second press mid-animation
        QCOMPARE(a.zoomFactor(), midway);     // no jump
        h.advance(1.0 / 60.0);
        QVERIFY(a.zoomFactor() > midway && a.zoomFactor() < 1.4);
        h.advance(0.16);
        QCOMPARE(a.zoomFactor(), 1.4);
        QVERIFY(!a.zoomAnimating());
        QCOMPARE(a.preview()->image().size(), QSize(686, 386)); // 960 / 1.4 and 540 / 1.4, rounded outward
    }

    void framesAreTurnedAndMirrored()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        // Preview images come sized for the surface: the window shows them at their own pixels.
        h.deliverFrame(1920, 1080);
        QCOMPARE(a.preview()->image().size(), QSize(1920, 1080));
        h.deliverFrame(640, 480);
        QCOMPARE(a.preview()->image().size(), QSize(640, 480));

        // Setting a segment does not emit by itself, so the test emits selectionChanged to run the
        // window's handler. A 90° turn swaps the sides, so 640x480 becomes 480x640, and the angle
        // is stored.
        a.rotation()->setSelectedSegment(1);
        emit h.access->rotation()->selectionChanged(h.access->rotation()->selectedSegment());
        QCOMPARE(a.preview()->image().size(), QSize(480, 640));
        QCOMPARE(openSettings()->value(QStringLiteral("TarnelRotationDegrees")).toInt(), 90);
        QCOMPARE(a.barMessage()->text(), QStringLiteral("Rotation  90°"));

        // Mirror and a half turn show the frame upside down.
        a.rotation()->setSelectedSegment(2);
        emit h.access->rotation()->selectionChanged(h.access->rotation()->selectedSegment());
        // Segment 2 is the half turn. With mirror on, the result equals a vertical flip alone
        // (mirrored(false, true)), because the horizontal mirror and the half turn cancel across.
        h.window->perform(WindowCommand::ToggleMirror);
        QCOMPARE(a.barMessage()->text(), QStringLiteral("Horizontal Mirror  On"));
        QVERIFY(openSettings()->value(QStringLiteral("TarnelHorizontalMirror")).toBool());
        const QImage frame = patternFrame(640, 480);
        QCOMPARE(a.preview()->image(), frame.mirrored(false, true));

        // No segment selected keeps the angle but still stores it and says so.
        a.rotation()->setSelectedSegment(-1);
        // With segment -1 the angle stays at 180 from the earlier selection.
        emit h.access->rotation()->selectionChanged(h.access->rotation()->selectedSegment());
        QCOMPARE(a.rotationDegrees(), 180);
        QCOMPARE(a.barMessage()->text(), QStringLiteral("Rotation  180°"));
    }

    void unplugResetsTheZoom()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        h.window->viewState().increaseZoom();
        h.window->viewState().increaseZoom();
        // A disconnect after two zoom steps drops the zoom to 1.0 at once with no animation, and
        // it also drops the last raw frame.
        h.window->session().captureDeviceWasDisconnected(defaultSimulatedMicroscope().device);
        QVERIFY(!a.zoomAnimating());
        QCOMPARE(a.zoomFactor(), 1.0);
        QCOMPARE(a.zoomSlider()->value(), 0);
        QVERIFY(!a.hasLastRawFrame());
    }
};

} // namespace tarnel

// Because Q_OBJECT is declared in this .cpp, the .moc include that follows compiles moc's output
// for the class into this file.
TARNEL_WINDOW_TEST_MAIN(tarnel::MainWindowViewTest)
#include "main_window_view_test.moc"
