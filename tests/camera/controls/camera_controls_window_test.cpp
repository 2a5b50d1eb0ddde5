// The Camera Controls window with the simulated microscope's controls, a real session queue
// and a manual clock: what it shows, keys and drags reaching the camera, changes made
// elsewhere, refusals, the reset, no camera, and Arabic.

#include "app/camera/camera_control_store.h"
#include "app/camera/camera_controls_session.h"
#include "app/camera/serial_queue.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/window/camera_controls/camera_controls_window.h"
#include "app/window/texts/text_binder.h"
#include "app/window/widgets/toggle_switch.h"
#include "platform/simulated/simulated_camera_system.h"
#include "window_test_main.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using namespace tarnel;

namespace
{

// The same group string that the session is attached with and that storedCameraControls reads
// back.
const std::string group = "CameraControls/usb-1b3f-2002-at-14100000";

} // namespace

class CameraControlsWindowTest : public QObject
{
    Q_OBJECT

  private:
    std::shared_ptr<SimulatedCameraSystem> system;
    std::unique_ptr<SerialQueue> queue;
    std::shared_ptr<CameraControlsSession> session;
    std::unique_ptr<ManualUiScheduler> clock;
    std::unique_ptr<CameraControlsWindow> window;
    const std::string camera = defaultSimulatedMicroscope().device.uniqueID;

    // A set made by the window reaches the queue, and the device's answer reaches the window, only
    // as the queue is drained and Qt events are processed. Three alternating rounds give that
    // exchange room to settle.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            queue->drain();
            QCoreApplication::processEvents();
        }
    }
    void startCamera()
    {
        queue->post([this] { session->attach(system->openControls(camera), group); });
        settle();
    }
    std::int64_t deviceValue(const std::string &key)
    {
        for (const auto &control : system->controlState(camera)->controls()) {
            if (control.key == key)
                return control.value;
        }
        return -999;
    }
    QSlider *slider(const std::string &key) { return qobject_cast<QSlider *>(window->controlWidget(key)); }

  private slots:
    // Runs before each test slot. Each test gets empty settings, a new simulated system, and a
    // queue-bound session. The manual clock drives the window's timing. The camera is attached
    // before the window is shown, so the window opens with controls.
    void init()
    {
        openSettings()->clear();
        system = SimulatedCameraSystem::create();
        queue = std::make_unique<SerialQueue>("controls-window-test");
        session = CameraControlsSession::create(queue->poster(),
                                                [q = queue.get()] { return q->isCurrentThread(); });
        clock = std::make_unique<ManualUiScheduler>();
        window = std::make_unique<CameraControlsWindow>(session, *clock);
        startCamera();
        window->present(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window goes first, then detach runs on the still-living queue before the session and the
    // queue are released. The settings are cleared and the layout direction reset to English so
    // that the Arabic test does not carry over.
    void cleanup()
    {
        window.reset();
        queue->post([this] { session->detach(); });
        queue->drain();
        session.reset();
        queue.reset();
        openSettings()->clear();
        applyLayoutDirectionForLanguage("en");
    }

    void showsTheControlsWithBrightnessFirstAndFocused()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Camera Controls"));
        QVERIFY(!window->isModal());
        QVERIFY(window->placeholder()->isHidden());
        QVERIFY(slider("brightness"));
        QCOMPARE(window->nameLabel("brightness")->text(), QStringLiteral("Brightness"));
        QCOMPARE(window->nameLabel("exposure_time_absolute")->text(), QStringLiteral("Exposure Time"));
        QCOMPARE(QApplication::focusWidget(), window->controlWidget("brightness"));
        QVERIFY(qobject_cast<ToggleSwitch *>(window->controlWidget("white_balance_automatic")));
        auto *modes = qobject_cast<QComboBox *>(window->controlWidget("auto_exposure"));
        QVERIFY(modes);
        QCOMPARE(modes->currentText(), QStringLiteral("Aperture Priority Mode"));
        QVERIFY2(!slider("exposure_time_absolute")->isEnabled(), "inactive while exposure is automatic");
        QVERIFY(!slider("white_balance_temperature")->isEnabled());
        QVERIFY(slider("contrast")->isEnabled());
    }

    // The first key sends 1 at once. The second falls within the interval and waits until the
    // clock passes it.
    void arrowKeysAndDragsReachTheCameraAndAreRemembered()
    {
        QWidget *brightness = window->controlWidget("brightness");
        QTest::keyClick(brightness, Qt::Key_Right);
        QTest::keyClick(brightness, Qt::Key_Right); // within the interval: waits
        settle();
        QCOMPARE(deviceValue("brightness"), 1);
        clock->advance(0.03);
        settle();
        QCOMPARE(deviceValue("brightness"), 2);
        QCOMPARE(window->valueLabel("brightness")->text(), QStringLiteral("2"));

        // Keys pressed faster than the interval: a report of an older value does not move the
        // slider back under the user's hand.
        clock->advance(0.1);
        QTest::keyClick(brightness, Qt::Key_Right); // 3 goes out at once
        QTest::keyClick(brightness, Qt::Key_Right); // 4 waits
        settle();                                   // the device reports 3
        QTest::keyClick(brightness, Qt::Key_Right); // 5 replaces 4
        QCOMPARE(slider("brightness")->value(), 5);
        clock->advance(0.03);
        settle();
        QCOMPARE(deviceValue("brightness"), 5);

        QSlider *contrast = slider("contrast");
        // setSliderDown makes the changes count as a drag. Moves every 4 ms are held back by the
        // interval, and releasing the slider sends the newest value without waiting.
        contrast->setSliderDown(true);
        for (int value = 33; value <= 50; ++value) {
            contrast->setValue(value);
            clock->advance(0.004);
        }
        contrast->setSliderDown(false); // released: the last value goes out at once
        settle();
        QCOMPARE(deviceValue("contrast"), 50);
        // Only the two values that differ from their defaults are stored.
        QCOMPARE(storedCameraControls(group),
                 (std::map<std::string, std::int64_t>{{"brightness", 5}, {"contrast", 50}}));
    }

    void followsChangesMadeElsewhere()
    {
        QVERIFY(system->controlState(camera)->setElsewhere("auto_exposure", 1));
        // The comma expression settles on every retry, since the device's change arrives through
        // the queue.
        QTRY_VERIFY_WITH_TIMEOUT((settle(), slider("exposure_time_absolute")->isEnabled()), 2000);
        QCOMPARE(qobject_cast<QComboBox *>(window->controlWidget("auto_exposure"))->currentText(),
                 QStringLiteral("Manual Mode"));
        QVERIFY(system->controlState(camera)->setElsewhere("saturation", 100));
        QTRY_COMPARE_WITH_TIMEOUT((settle(), slider("saturation")->value()), 100, 2000);
    }

    void aRefusedValueSnapsBackWithAMessage()
    {
        // The refused step leaves both the device and the slider at 0. The status message clears
        // only when the manual clock passes statusSeconds.
        system->controlState(camera)->refuseNextSet(EBUSY);
        QTest::keyClick(window->controlWidget("brightness"), Qt::Key_Right);
        settle();
        QCOMPARE(deviceValue("brightness"), 0);
        QCOMPARE(slider("brightness")->value(), 0);
        QCOMPARE(window->statusText(), QStringLiteral("The camera is busy. The value was not changed."));
        clock->advance(CameraControlsWindow::statusSeconds);
        QVERIFY(window->statusText().isEmpty());
    }

    void resetRestoresTheDefaults()
    {
        slider("brightness")->setValue(30);
        clock->advance(0.05);
        slider("contrast")->setValue(10);
        settle();
        QCOMPARE(deviceValue("brightness"), 30);
        // The reset is expected to return both changed controls to their defaults on the device
        // and in the slider, and to empty the store.
        QTest::mouseClick(window->resetButton(), Qt::LeftButton);
        settle();
        QCOMPARE(deviceValue("brightness"), 0);
        QCOMPARE(deviceValue("contrast"), 32);
        QCOMPARE(slider("brightness")->value(), 0);
        QVERIFY(storedCameraControls(group).empty());
    }

    // Detaching shows the placeholder, removes the control widgets and disables reset. Starting
    // again brings the controls back.
    void showsNoCameraWhileNoneStreams()
    {
        queue->post([this] { session->detach(); });
        settle();
        QVERIFY(!window->placeholder()->isHidden());
        QCOMPARE(window->placeholder()->text(), QStringLiteral("No camera"));
        QVERIFY(!window->controlWidget("brightness"));
        QVERIFY(!window->resetButton()->isEnabled());
        startCamera();
        QVERIFY(window->placeholder()->isHidden());
        QVERIFY(window->controlWidget("brightness"));
    }

    // The language is read from settings, the layout direction is applied app-wide, and
    // retranslate updates the texts that are already shown. The expected strings are the Arabic
    // entries for the title, the brightness name, the reset button and the default exposure mode.
    void arabicIsTranslatedAndLaidOutRightToLeft()
    {
        openSettings()->setValue(languageDefaultsKey, "ar");
        applyLayoutDirectionForLanguage("ar");
        window->retranslate();
        QCOMPARE(window->windowTitle(), QStringLiteral("عناصر تحكم الكاميرا"));
        QCOMPARE(window->nameLabel("brightness")->text(), QStringLiteral("السطوع"));
        QCOMPARE(window->resetButton()->text(), QStringLiteral("استعادة الإعدادات الافتراضية"));
        QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(qobject_cast<QComboBox *>(window->controlWidget("auto_exposure"))->currentText(),
                 QStringLiteral("وضع أولوية الفتحة"));
        // The name stands right of the slider.
        QWidget *name = window->nameLabel("brightness");
        QWidget *control = window->controlWidget("brightness");
        // Polled, because the right-to-left layout can take effect only after pending events run.
        QTRY_VERIFY(name->mapTo(window.get(), QPoint()).x() > control->mapTo(window.get(), QPoint()).x());
    }
};

// Expands to the Qt test main that runs this class's private slots, each between init and cleanup.
TARNEL_WINDOW_TEST_MAIN(CameraControlsWindowTest)
#include "camera_controls_window_test.moc"
