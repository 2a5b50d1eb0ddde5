// Pictures of the window's main states for a person to look at. Runs only when
// TARNEL_SHOTS_DIR names a folder to write them into.

#include "window_test_main.h"
#include "window_test_support.h"

#include "app/core/settings_store.h"
#include "app/window/view/region_display.h"
#include "app/window/widgets/segmented_control.h"
#include "platform/simulated/simulated_camera_system.h"

#include <QDir>
#include <QPainter>

namespace tarnel
{

class WindowScreenshotsTest : public QObject
{
    Q_OBJECT
  private slots:
    void states()
    {
        // An empty or unset variable skips the test, so normal runs write no files.
        const QString folder = qEnvironmentVariable("TARNEL_SHOTS_DIR");
        if (folder.isEmpty())
            QSKIP("set TARNEL_SHOTS_DIR to write the pictures");
        QDir().mkpath(folder);
        // Settings are cleared first, so the pictures show the default state.
        openSettings()->clear();
        WindowHarness h;
        h.window->showWindow();
        h.finishLaunching();
        // The simulated camera makes an MJPEG frame. It is decoded, converted to RGB32 and scaled
        // to 960 × 540 to serve as the live picture.
        const CameraFramePtr jpeg = SimulatedCameraSystem::makeFrame(PixelFormat::MJPEG, 1920, 1080, 0, 42);
        const QImage frame = QImage::fromData(jpeg->data.data(), static_cast<int>(jpeg->data.size()), "JPG")
                                 .convertToFormat(QImage::Format_RGB32)
                                 .scaled(960, 540);
        auto show = [&] {
            // The image is handed straight to the session as a whole-frame preview, without
            // passing through the camera.
            h.window->session().previewImageArrived(h.access->camera(), wholeFramePreview(frame));
        };
        auto shoot = [&](const char *name) {
            // qWait runs real events, which the manual clock does not, so the grab sees the
            // finished layout.
            QTest::qWait(30); // let layouts settle
            QVERIFY(
                h.window->window()->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + ".png"));
        };
        shoot("starting");
        show();
        shoot("live");
        // Five zoom steps are taken. The 0.2 s advance outlasts the 160 ms zoom animation, so the
        // shot shows the final zoom.
        for (int i = 0; i < 5; ++i)
            h.window->viewState().increaseZoom();
        h.advance(0.2);
        h.window->perform(WindowCommand::ToggleMirror);
        h.access->rotation()->setSelectedSegment(1);
        // setSelectedSegment is followed by an explicit selectionChanged, as the window would
        // receive it from a click.
        emit h.access->rotation()->selectionChanged(h.access->rotation()->selectedSegment());
        shoot("zoomed-rotated-toast");
        h.advance(2.0);
        h.window->session().recordingStarted(h.access->camera(), QStringLiteral("/tmp/a.mov"));
        // Twelve seconds on the manual clock give the recording bar a visible running time.
        h.advance(12.0);
        shoot("recording");
        h.window->session().captureDeviceWasDisconnected(defaultSimulatedMicroscope().device);
        shoot("unplugged");
        // Reconnecting passes a pointer to a local copy of the simulated device, which lives until
        // the test ends.
        const CameraDevice microscope = defaultSimulatedMicroscope().device;
        h.window->session().captureDeviceWasConnected(&microscope);
        shoot("reconnecting");
        h.sleepWake->simulateSleep();
        shoot("sleeping");
    }
};

} // namespace tarnel

TARNEL_WINDOW_TEST_MAIN(tarnel::WindowScreenshotsTest)
#include "window_screenshots_test.moc"
