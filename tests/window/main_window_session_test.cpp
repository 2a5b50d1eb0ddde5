// The connection flow: device scan, camera start, unplug and plug-in with the reconnect
// checks, sleep and wake, and the camera controller's reports.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/core/settings_store.h"

#include <QSignalSpy>
#include <cerrno>

namespace tarnel
{

namespace
{

// Bar texts for the three reconnect states: waiting for the device, device seen and starting, and
// checks that could not start it.
const QString waitingText = QStringLiteral("Camera disconnected · Waiting to reconnect...");
const QString reconnectingText = QStringLiteral("Camera detected · Reconnecting...");
const QString unavailableText = QStringLiteral("Camera unavailable · Retrying...");

// A built-in camera that is not the microscope, used as the rival or as the only device.
SimulatedCameraConfig builtInWebcam()
{
    return WindowHarness::camera("Integrated Webcam", "0x0300000004f2b5d8", CameraDeviceType::BuiltIn);
}

} // namespace

class MainWindowSessionTest : public QObject
{
    Q_OBJECT
  private slots:
    // Settings are cleared so no saved resolution carries over; each test builds its own harness
    // because the device lists differ.
    void init() { openSettings()->clear(); }

    void scanSelectsTheMicroscopeAndStartsIt()
    {
        // The microscope is listed second and is still the one chosen.
        WindowHarness h({builtInWebcam(), WindowHarness::manualMicroscope()});
        MainWindowTestAccess &a = *h.access;
        // Before launching finishes, the status line holds its initial text.
        QCOMPARE(a.status()->text(), QStringLiteral("Ready"));
        h.finishLaunching();
        QCOMPARE(a.devicePopup()->currentText(), QStringLiteral("GENERAL - UVC"));
        // Resolutions are listed from highest to lowest, and the highest is the one started.
        QCOMPARE(a.resolutionPopup()->itemText(0), QStringLiteral("3840 × 2160 @ 30fps 4K"));
        QCOMPARE(a.resolutionPopup()->itemText(1), QStringLiteral("1920 × 1080 @ 30fps"));
        QCOMPARE(a.currentResolution(), (CameraResolution{3840, 2160, 30}));
        QCOMPARE(a.status()->text(), QStringLiteral("Camera connected"));
        QVERIFY(a.blackMessageShown());
        // The black message stays until a frame arrives.
        QCOMPARE(a.blackMessage()->text(), QStringLiteral("Starting camera\nPlease wait..."));

        // The first frame ends the black message.
        h.deliverFrame();
        QVERIFY(!a.blackMessageShown());
        // The preview image is 960 × 540 even though the camera runs at 3840 × 2160.
        QCOMPARE(a.preview()->image().size(), QSize(960, 540));
    }

    void noCameraAtAll()
    {
        // An empty device list, so the scan finds nothing.
        WindowHarness h(std::vector<SimulatedCameraConfig>{});
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        // A single placeholder item stands in for the missing devices, and the resolution popup is
        // disabled.
        QCOMPARE(a.devicePopup()->count(), 1);
        QCOMPARE(a.devicePopup()->itemText(0), QStringLiteral("No microscope found"));
        QCOMPARE(a.resolutionPopup()->itemText(0), QStringLiteral("No supported resolution"));
        QVERIFY(!a.resolutionPopup()->isEnabled());
        QCOMPARE(a.status()->text(), QStringLiteral("Please connect your microscope and click Refresh."));
        QCOMPARE(a.blackMessage()->text(), QStringLiteral("Starting camera\nPlease wait..."));

        // The controller's own report follows from its session queue.
        const QString noCamera = QStringLiteral("No camera found. Connect the microscope and click Refresh.");
        // The controller's report arrives later through its queue, so QTRY_COMPARE waits for it;
        // it replaces both the status and the black message text.
        QTRY_COMPARE(a.status()->text(), noCamera);
        QCOMPARE(
            a.blackMessage()->text(),
            QStringLiteral("Camera unavailable\nAllow TARNEL camera access: join the video group or log in "
                           "directly at this computer."));
    }

    void aCameraThatIsNotTheMicroscopeIsStillUsed()
    {
        WindowHarness h({builtInWebcam()});
        h.finishLaunching();
        QCOMPARE(h.access->devicePopup()->currentText(), QStringLiteral("Integrated Webcam"));
        // The camera is still started, and the status line says the microscope was not found.
        QCOMPARE(h.access->status()->text(), QStringLiteral("Mobrey / GENERAL - UVC microscope not found."));
        // Two seconds is past the 1.2 s after which the expected microscope gets its button
        // helper; this camera gets none.
        h.advance(2.0);
        QVERIFY(!h.access->buttonHelperRunning());
    }

    void userResolutionSurvivesRefresh()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        // Index 2 is the third resolution, 1280 × 720 at 30 fps.
        a.resolutionPopup()->setCurrentIndex(2);
        // The test calls the handler itself after changing the popup.
        h.window->session().resolutionChanged();
        QCOMPARE(a.currentResolution(), (CameraResolution{1280, 720, 30}));
        // The choice is saved as width x height @ frame rate.
        QCOMPARE(openSettings()->value(QStringLiteral("TarnelLastResolution")).toString(),
                 QStringLiteral("1280x720@30"));

        // A refresh rebuilds the lists and keeps the chosen resolution.
        h.window->session().refreshDevicesAndStart();
        QCOMPARE(a.currentResolution(), (CameraResolution{1280, 720, 30}));
        QCOMPARE(a.resolutionPopup()->currentText(), QStringLiteral("1280 × 720 @ 30fps"));
    }

    void savedResolutionOnlyForADeviceThatOffersIt()
    {
        // A saved resolution that the microscope offers and the small camera does not.
        openSettings()->setValue(QStringLiteral("TarnelLastResolution"), QStringLiteral("1920x1080@30"));
        auto small = WindowHarness::camera("USB Camera", "0x01100000aaaa0001", CameraDeviceType::External,
                                           {{1280, 720}, {640, 480}});
        WindowHarness h({WindowHarness::manualMicroscope(), small});
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        // The microscope offers the saved size, so it is used.
        QCOMPARE(a.currentResolution(), (CameraResolution{1920, 1080, 30}));
        const int other = a.devicePopup()->findText(QStringLiteral("USB Camera"));
        a.devicePopup()->setCurrentIndex(other);
        h.window->session().deviceChanged();
        // The small camera lacks 1920 × 1080, so the first of its sizes is used.
        QCOMPARE(a.currentResolution(), (CameraResolution{1280, 720, 30}));
        a.devicePopup()->setCurrentIndex(a.devicePopup()->findText(QStringLiteral("GENERAL - UVC")));
        h.window->session().deviceChanged();
        // Switching back applies the saved value again, so the fallback on the other camera did
        // not replace it.
        QCOMPARE(a.currentResolution(), (CameraResolution{1920, 1080, 30}));
    }

    void unplugHoldsTheLastFrameThenPlugInReconnects()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        // Zoom is raised so that the unplug's reset to 0 can be seen below.
        h.window->viewState().increaseZoom();
        h.advance(1.0);

        // The unplug notice arrives through the event loop, hence QTRY_VERIFY.
        h.system->unplug(defaultSimulatedMicroscope().device.uniqueID);
        QTRY_VERIFY(a.waitingForReconnect());
        QVERIFY(a.preview()->hasImage()); // the last image stays
        QVERIFY(!a.blackMessageShown());
        QVERIFY(a.barShown());
        QCOMPARE(a.barMessage()->text(), waitingText);
        QCOMPARE(a.badge()->symbol(), QStringLiteral("\u2026"));
        // The waiting bar uses a warning border and an ellipsis badge.
        QCOMPARE(a.barBorder().rgb(), TarnelTheme::warningOrange.rgb());
        QCOMPARE(a.status()->text(), QStringLiteral("Device disconnected. Please reconnect the device."));
        // Unplugging resets the zoom raised earlier.
        QCOMPARE(a.zoomSlider()->value(), 0);
        QVERIFY(!a.reconnectPending()); // waits for the microscope to come back
        const QImage held = a.preview()->image();
        h.deliverFrame(640, 480); // a late frame does not end the waiting state
        QVERIFY(a.barShown());
        QCOMPARE(a.preview()->image(), held);

        // Plugging the microscope back makes the reconnect pending, with a blue bar and the
        // connected status.
        h.system->plug(WindowHarness::manualMicroscope());
        QTRY_VERIFY(a.reconnectPending());
        QCOMPARE(a.barMessage()->text(), reconnectingText);
        QCOMPARE(a.barBorder().rgb(), TarnelTheme::blue.rgb());
        QCOMPARE(a.status()->text(), QStringLiteral("Camera connected"));

        // The reconnect runs 0.8 s after the plug-in: still waiting at 0.79 s, done at 0.81 s.
        h.advance(0.79);
        QVERIFY(a.waitingForReconnect());
        h.advance(0.02);
        QVERIFY(!a.waitingForReconnect());
        QVERIFY(!a.reconnectPending());
        QVERIFY(a.barShown()); // until the first frame arrives
        // The first new frame removes the bar and ends the hold on the old frame.
        h.deliverFrame();
        QVERIFY(!a.barShown());
        QVERIFY(!a.holdingLastFrame());
    }

    void unplugWithoutAnImageShowsTheBlackMessage()
    {
        WindowHarness h;
        h.finishLaunching();
        // Reported straight to the session, with no frame ever delivered.
        h.window->session().captureDeviceWasDisconnected(defaultSimulatedMicroscope().device);
        // With no image to hold, the black message is used instead of the reconnect bar.
        QVERIFY(h.access->blackMessageShown());
        QCOMPARE(h.access->blackMessage()->text(),
                 QStringLiteral(
                     "Camera disconnected\nLive preview will resume automatically after reconnecting the "
                     "microscope"));
    }

    void aLostStreamIsALostCameraThatTheChecksFindAgain()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        // A stalled stream is treated like a lost camera.
        h.window->session().cameraLost(a.camera(), StreamEnd{StreamEndCause::Stalled, {}});
        QCOMPARE(a.status()->text(), QStringLiteral("The camera stopped sending pictures."));
        // The last image stays on screen, while the raw frame is dropped and the button helper is
        // stopped.
        QVERIFY(a.holdingLastFrame());
        QCOMPARE(a.barMessage()->text(), unavailableText);
        QVERIFY(!a.hasLastRawFrame());
        QVERIFY(!a.buttonHelperRunning());
        // A check is scheduled even though no unplug was reported.
        QVERIFY(a.reconnectPending());

        // The microscope is still there: the check starts it again, and its frames show.
        h.advance(1.0);
        // After 1 s the check has found the microscope still present and restarted it.
        QVERIFY(!a.waitingForReconnect());
        QCOMPARE(a.status()->text(), QStringLiteral("Camera connected"));
        h.deliverFrame();
        QVERIFY(!a.holdingLastFrame());

        // A report that comes after the camera was stopped changes nothing.
        h.window->session().captureDeviceWasDisconnected(defaultSimulatedMicroscope().device);
        const QString status = a.status()->text();
        h.window->session().cameraLost(a.camera(), StreamEnd{StreamEndCause::DeviceLost, {}});
        QCOMPARE(a.status()->text(), status);
    }

    void sixChecksThenNone()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        const CameraDevice microscope = defaultSimulatedMicroscope().device;
        h.system->unplug(microscope.uniqueID);
        QTRY_VERIFY(a.waitingForReconnect());

        // A "connected" report for the microscope, which then is not found by any check.
        h.window->session().captureDeviceWasConnected(&microscope);
        // The first check comes 0.8 s after the report and fails, which sets the unavailable bar.
        h.advance(0.8);
        QCOMPARE(a.retryCount(), 1);
        QCOMPARE(a.barMessage()->text(), unavailableText);
        // Four more seconds bring four more checks, one a second, and the count to 5.
        h.advance(4.0);
        QCOMPARE(a.retryCount(), 5);
        QVERIFY(a.reconnectPending()); // the sixth check
        // Once the sixth check has run, nothing further is scheduled: 30 s later the count is
        // still 5 and the window still waits.
        h.advance(1.0);
        QVERIFY(!a.reconnectPending());
        h.advance(30.0);
        QCOMPARE(a.retryCount(), 5);
        QVERIFY(a.waitingForReconnect());

        // Refresh starts over and finds it once it is back.
        h.system->plug(WindowHarness::manualMicroscope());
        // A real plug-in starts a new round, which reconnects after the same 0.8 s.
        QTRY_VERIFY(a.reconnectPending());
        h.advance(0.8);
        QVERIFY(!a.waitingForReconnect());
    }

    void unrelatedCamerasChangeNothing()
    {
        WindowHarness h({WindowHarness::manualMicroscope(), builtInWebcam()});
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        const QString status = a.status()->text();

        // The other camera's unplug and plug are given 50 ms and a pass of the event loop to
        // arrive.
        h.system->unplug(builtInWebcam().device.uniqueID);
        h.system->plug(builtInWebcam());
        QTest::qWait(50);
        QCoreApplication::processEvents();
        // Neither the reconnect state nor the status line moves.
        QVERIFY(!a.waitingForReconnect());
        QVERIFY(!a.reconnectPending());
        QVERIFY(!a.barShown());
        QCOMPARE(a.status()->text(), status);
    }

    void sleepAndWake()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        // A running camera holds the sleep delay from the start.
        QVERIFY(h.sleepWake->holdsSleepDelay());

        // Sleep stops the camera and shows the sleeping black message.
        h.sleepWake->simulateSleep();
        QVERIFY(a.waitingForReconnect());
        QVERIFY(a.blackMessageShown());
        QCOMPARE(a.blackMessage()->text(),
                 QStringLiteral("System is sleeping\nThe camera will reconnect automatically after wake"));
        QCOMPARE(a.status()->text(), QStringLiteral("The computer will sleep. Recording stopped."));
        QVERIFY(!h.sleepWake->holdsSleepDelay()); // nothing to finish: sleep may go ahead
        h.deliverFrame();                         // still on its way when the camera was stopped
        QVERIFY(a.blackMessageShown());
        // The late frame is dropped, so the preview stays empty.
        QVERIFY(!a.preview()->hasImage());
        // The sleep status is temporary: 4 s later the steady text is back.
        h.advance(4.0);
        QCOMPARE(a.status()->text(), QStringLiteral("Camera connected"));

        h.sleepWake->simulateWake();
        // Waking starts a reconnect round.
        QCOMPARE(a.status()->text(), QStringLiteral("The computer woke up. Reconnecting camera…"));
        // A frame was shown before the sleep: the reconnect bar replaces the black message.
        QVERIFY(!a.blackMessageShown());
        QCOMPARE(a.barMessage()->text(), reconnectingText);
        QVERIFY(a.reconnectPending());
        // After a wake the reconnect waits 1.5 s rather than the 0.8 s used after a plug-in: still
        // waiting at 1.49 s, done at 1.51 s.
        h.advance(1.49);
        QVERIFY(a.waitingForReconnect());
        h.advance(0.02);
        QVERIFY(!a.waitingForReconnect());
        h.deliverFrame();
        QVERIFY(!a.barShown());
    }

    void sleepWaitsForTheRecordingToBeFinished()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        h.deliverFrame();
        h.window->session().recordingStarted(a.camera(), QStringLiteral("/tmp/clip.mov"));
        QVERIFY(a.recording());

        // Sleep stops the recording but keeps the delay so the file can be finished.
        h.sleepWake->simulateSleep();
        QVERIFY(!a.recording());
        QVERIFY(h.sleepWake->holdsSleepDelay());
        h.advance(1.0);
        // Still held a second later, until the recorder reports its end.
        QVERIFY(h.sleepWake->holdsSleepDelay());
        h.window->session().recordingEnded(a.camera(),
                                           RecordingResult::saved(QStringLiteral("/tmp/clip.mov")));
        // The end report releases the delay.
        QVERIFY(!h.sleepWake->holdsSleepDelay());

        // A recorder that never reports back does not hold the sleep past the limit.
        h.sleepWake->simulateWake();
        // Wake, restart the recording and sleep again, this time with no end report.
        h.advance(0.5);
        h.window->session().recordingStarted(a.camera(), QStringLiteral("/tmp/clip2.mov"));
        h.sleepWake->simulateSleep();
        // The hold is limited to 4 s: held at 3.9 s, released at 4.1 s.
        h.advance(3.9);
        QVERIFY(h.sleepWake->holdsSleepDelay());
        h.advance(0.2);
        QVERIFY(!h.sleepWake->holdsSleepDelay());
    }

    void buttonHelperStartTiming()
    {
        // The expected microscope: after the first frame, or 1.2 s, whichever comes first.
        {
            // With no frame yet and 1.2 s not yet passed, no helper runs.
            WindowHarness h;
            h.finishLaunching();
            QVERIFY(!h.access->buttonHelperRunning());
            h.deliverFrame();
            QVERIFY(h.access->buttonHelperRunning());
        }
        {
            WindowHarness h;
            h.finishLaunching();
            // Without a frame the helper starts at 1.2 s: not at 1.19 s, but at 1.21 s.
            h.advance(1.19);
            QVERIFY(!h.access->buttonHelperRunning());
            h.advance(0.02);
            QVERIFY(h.access->buttonHelperRunning());
        }
        // Another microscope with its own USB identity: at once.
        {
            // An external microscope with its own USB identity.
            WindowHarness h(
                {WindowHarness::camera("USB Microscope", "0x01200000046d0825", CameraDeviceType::External)});
            h.finishLaunching();
            QVERIFY(h.access->buttonHelperRunning());
        }
        // The simulated microscope has no USB device: never.
        {
            // Built with the extra argument set to true; even after a frame and 5 s, no helper
            // starts.
            WindowHarness h({WindowHarness::manualMicroscope()}, true);
            h.finishLaunching();
            h.deliverFrame();
            h.advance(5.0);
            QVERIFY(!h.access->buttonHelperRunning());
        }
    }

    void controllerReportsReachTheStatusLine()
    {
        WindowHarness h;
        MainWindowTestAccess &a = *h.access;
        h.finishLaunching();
        // A rejected format with a system error: the error's text reaches the status line, and the
        // black message's first line reads Camera unavailable.
        h.window->session().cameraStartFailed(
            a.camera(), {CameraStartFailure::FormatRejected, {EBUSY, "Device or resource busy"}});
        QCOMPARE(a.status()->text(), QStringLiteral("Camera start failed: Device or resource busy"));
        QCOMPARE(a.blackMessage()->text().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Camera unavailable"));

        // A refused stream is told in the status line only.
        h.window->session().cameraStartFailed(a.camera(), {CameraStartFailure::OutputRefused, {}});
        QCOMPARE(a.status()->text(), QStringLiteral("Cannot add video output."));

        // A connected report clears the black message.
        h.window->session().cameraConnected(a.camera());
        QVERIFY(!a.blackMessageShown());
        QCOMPARE(a.status()->text(), QStringLiteral("Camera connected"));

        // A recording's start and its saved end: the user sees each message once.
        h.window->session().recordingStarted(a.camera(), QStringLiteral("/tmp/clip.mov"));
        h.window->session().recordingEnded(a.camera(),
                                           RecordingResult::saved(QStringLiteral("/tmp/clip.mov")));
        const QStringList history = h.window->statusLine().recentStatusMessages();
        // Each message appears once in the history, although both the start and the end were
        // reported.
        QCOMPARE(history.filter(QStringLiteral("Recording started")).size(), 1);
        QCOMPARE(history.filter(QStringLiteral("Recording saved")).size(), 1);
        // The saved status is temporary, and 3 s later the steady Camera connected is back.
        QCOMPARE(a.status()->text(), QStringLiteral("Recording saved"));
        h.advance(3.0);
        QCOMPARE(a.status()->text(), QStringLiteral("Camera connected"));
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::MainWindowSessionTest)
#include "main_window_session_test.moc"
