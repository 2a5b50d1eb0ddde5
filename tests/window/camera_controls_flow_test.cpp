// The "Camera Controls" window as the user reaches it from the main window, on the simulated
// microscope: Ctrl+K opens it with Brightness in hand, Right arrows brighten the live picture,
// the value is remembered in TARNEL.ini under the camera's group and comes back whenever the
// camera starts again (plugged in anew, or the next launch). The report lists the controls, and
// a language switch relabels the window.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/camera/camera_control_store.h"
#include "app/core/settings_store.h"
#include "app/window/auxiliary/auxiliary_windows.h"
#include "app/window/camera_controls/camera_controls_presenter.h"
#include "app/window/camera_controls/camera_controls_window.h"

#include <QFileInfo>
#include <QLabel>
#include <QSettings>

namespace tarnel
{

namespace
{

const std::string group = "CameraControls/usb-1b3f-2002-at-14100000";
const std::string microscope = defaultSimulatedMicroscope().device.uniqueID;

// One camera frame through the controller to the screen.
void streamFrame(WindowHarness &h)
{
    static std::int64_t timestamp = 1'000'000'000;
    timestamp += 33'333'333;
    QTest::qWait(20); // past the preview's 16 ms throttle (the controller's own steady clock)
    QCOMPARE(h.system->deliverFrame(timestamp), 1);
    h.access->camera().finishPendingWork();
    QCoreApplication::sendPostedEvents();
}

double meanLuminance(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return image.isNull() ? 0 : sum / (double(image.width()) * image.height());
}

std::int64_t cameraValue(WindowHarness &h, const std::string &key)
{
    const auto state = h.system->controlState(microscope);
    for (const auto &control : state ? state->controls() : std::vector<CameraControlInfo>{}) {
        if (control.key == key)
            return control.value;
    }
    return -999;
}

// Launched, streaming, and its controls attached on the session queue.
void launch(WindowHarness &h)
{
    h.window->window()->show();
    h.finishLaunching();
    h.access->camera().finishPendingWork();
    QTRY_VERIFY(h.access->camera().controlsSession()->snapshot().hasCamera);
    streamFrame(h);
    QTRY_VERIFY(h.access->preview()->hasImage());
}

CameraControlInfo brightnessOf(const SimulatedControlState &state)
{
    for (const auto &control : state.controls()) {
        if (control.key == "brightness")
            return control;
    }
    return {};
}

} // namespace

class CameraControlsFlowTest : public QObject
{
    Q_OBJECT
  private slots:
    void init() { openSettings()->clear(); }
    void cleanup() { openSettings()->clear(); }

    void ctrlKOpensTheControlsAndRightArrowsBrightenThePicture()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        launch(h);
        const double before = meanLuminance(a.preview()->image());

        QVERIFY(!h.window->cameraControls().window()); // made when first asked for
        QTest::keyClick(h.window->window(), Qt::Key_K, Qt::ControlModifier);
        QPointer<CameraControlsWindow> controls = h.window->cameraControls().window();
        QVERIFY(controls);
        QVERIFY(QTest::qWaitForWindowExposed(controls));
        QTRY_COMPARE(QApplication::focusWidget(), controls->controlWidget("brightness"));

        for (int press = 0; press < 24; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            h.advance(0.05); // past the interval between two sets
            a.camera().finishPendingWork();
        }
        QTRY_COMPARE(cameraValue(h, "brightness"), 24);
        streamFrame(h);
        streamFrame(h);
        const double after = meanLuminance(a.preview()->image());
        QVERIFY2(after > before + 12, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));

        // Remembered in TARNEL.ini, under the camera's own group.
        QSettings ini(openSettings()->fileName(), QSettings::IniFormat);
        QCOMPARE(ini.value(QString::fromStdString(group + "/brightness")).toInt(), 24);
        QVERIFY(QFileInfo(ini.fileName()).fileName() == QStringLiteral("TARNEL.ini"));

        // Asked for again: the same window, raised.
        QTest::keyClick(h.window->window(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(h.window->cameraControls().window(), controls.data());

        // The report names every control with its value.
        const QString report = h.window->auxiliaryWindows().diagnosticReportText();
        QVERIFY2(report.contains(QStringLiteral("\n  Brightness (brightness): 24 (default 0")),
                 qPrintable(report));

        // A language switch in the main window reaches the open controls window.
        const int german = a.languagePopup()->findData(QStringLiteral("de"));
        QVERIFY(german >= 0);
        a.languagePopup()->setCurrentIndex(german);
        emit a.languagePopup()->activated(german);
        QCOMPARE(controls->windowTitle(), QStringLiteral("Kamerasteuerung"));
        QCOMPARE(controls->nameLabel("brightness")->text(), QStringLiteral("Helligkeit"));
    }

    // A camera plugged in anew starts from its driver's defaults; the remembered value is set
    // again as it starts streaming, and so it is at the next launch.
    void theRememberedValueComesBackWhenTheCameraStartsAgain()
    {
        rememberCameraControl(group, brightnessOf(SimulatedControlState()), 20); // a launch before
        WindowHarness h;
        launch(h);
        QTRY_COMPARE(cameraValue(h, "brightness"), 20);

        h.system->unplug(microscope);
        QTRY_VERIFY(h.access->waitingForReconnect());
        QTRY_VERIFY(!h.access->camera().controlsSession()->snapshot().hasCamera);
        h.system->plug(WindowHarness::manualMicroscope());
        QTRY_VERIFY(h.access->reconnectPending());
        QCOMPARE(cameraValue(h, "brightness"), 0); // a fresh camera
        h.advance(0.81);
        h.access->camera().finishPendingWork();
        QTRY_COMPARE(cameraValue(h, "brightness"), 20);
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::CameraControlsFlowTest)
#include "camera_controls_flow_test.moc"
