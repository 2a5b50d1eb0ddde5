// A by-hand check of the shipping camera path on a real kernel (the QEMU rig's vivid and
// emulated microscope, or a desk with a camera): lists the cameras as discovery sees them,
// starts the controller on the V4L2 backend, waits for previews, saves the newest full frame
// as a PNG, and reports udev hotplug for a while. Not run by ctest.
//
//   tarnel_v4l2_capture_check [--device UNIQUEID] [--size 640x480] [--out FOLDER]
//                             [--frames N] [--watch SECONDS]

#include "app/camera/camera_controller.h"
#include "app/camera/microscope_identification.h"
#include "platform/udev/udev_device_monitor.h"
#include "platform/v4l2/v4l2_capture_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace
{

using namespace tarnel;

// Counts previews for main's wait and prints each status change as a STATUS line, flushed at once
// so a script reading the output sees it before the program ends.
class PrintingDelegate : public QObject, public CameraControllerDelegate
{
  public:
    void previewImageArrived(CameraController &, const RegionPreviewImage &preview) override
    {
        ++previews;
        // Only the latest size is kept, for the PREVIEWS line.
        lastPreviewSize = preview.image.size();
    }
    void cameraConnected(CameraController &) override { print("STATUS connected"); }
    void cameraStartFailed(CameraController &, const CameraStartError &error) override
    {
        // The failure enum prints as its integer value, followed by the error description.
        print("STATUS start failed (" + std::to_string(int(error.failure)) + "): " + error.error.description);
    }
    void cameraLost(CameraController &, const StreamEnd &end) override
    {
        print("STATUS lost (" + std::to_string(int(end.cause)) + "): " + end.error.description);
    }

    static void print(const std::string &line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    int previews = 0;
    QSize lastPreviewSize;
};

// Any value the switch does not name prints as "?".
const char *formatName(PixelFormat format)
{
    switch (format) {
    case PixelFormat::MJPEG:
        return "MJPEG";
    case PixelFormat::YUYV:
        return "YUYV";
    case PixelFormat::NV12:
        return "NV12";
    case PixelFormat::I420:
        return "I420";
    }
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the value after the first occurrence of the name, or the fallback when the flag is
    // absent or is the last argument.
    auto option = [&](const QString &name, const QString &fallback) {
        const int at = int(args.indexOf(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    std::optional<std::string> uniqueID;
    // Without --device the controller starts with no unique ID; when --device is the last
    // argument, the ID is an empty string.
    if (args.contains("--device"))
        uniqueID = option("--device", "").toStdString();
    // Missing or non-numeric parts become 0, so "640" gives 640 × 0; the rate is always 30.
    const QStringList size = option("--size", "640x480").split('x');
    const CameraResolution resolution{size.value(0).toInt(), size.value(1).toInt(), 30};
    const QString outFolder = option("--out", QDir::currentPath());
    // A non-numeric count becomes 0, so the check passes as soon as a full image exists.
    const int wantedFrames = option("--frames", "10").toInt();
    const int watchSeconds = option("--watch", "0").toInt();

    // Discovery uses its own backend instance, apart from the controller's, and sorts it the way
    // discovery does before printing.
    std::vector<CameraDevice> devices = makeV4l2CaptureBackend()->discoverDevices();
    sortDevicesForDiscovery(devices);
    for (const CameraDevice &device : devices) {
        std::printf("CAMERA %s | %s | %s | %s | score %d\n", device.devicePath.c_str(),
                    device.localizedName.c_str(), device.uniqueID.c_str(), device.modelID.c_str(),
                    microscopePriorityScore(device));
        for (const CameraFormat &format : device.formats) {
            std::printf("  FORMAT %s %dx%d", formatName(format.pixelFormat), format.width, format.height);
            for (const FrameRateRange &range : format.frameRateRanges)
                std::printf(" [%g-%g]", range.minFrameRate, range.maxFrameRate);
            std::printf("\n");
        }
    }
    std::fflush(stdout);

    auto controller = CameraController::create(makeV4l2CaptureBackend());
    PrintingDelegate delegate;
    controller->setDelegate(&delegate);
    controller->start(uniqueID, resolution);

    QElapsedTimer waited;
    waited.start();
    // Processes events in slices of up to 50 ms until enough previews arrived or 60 s passed.
    while (delegate.previews < wantedFrames && waited.elapsed() < 60000)
        app.processEvents(QEventLoop::AllEvents, 50);
    std::printf("PREVIEWS %d of %dx%d in %lld ms\n", delegate.previews, delegate.lastPreviewSize.width(),
                delegate.lastPreviewSize.height(), static_cast<long long>(waited.elapsed()));
    const QImage full = controller->latestFullImage();
    const QString path = QDir(outFolder).filePath("capture-check.png");
    // Saving is tried only for a non-null image; "no" is printed when there is none or the save
    // fails.
    std::printf("FULL %dx%d saved %s\n", full.width(), full.height(),
                !full.isNull() && full.save(path) ? path.toUtf8().constData() : "no");
    std::fflush(stdout);

    // The watch phase below never changes this exit status.
    int result = delegate.previews >= wantedFrames && !full.isNull() ? 0 : 1;
    if (watchSeconds > 0) {
        auto monitor = makeUdevDeviceMonitor();
        // The monitor lives only in this block, so hotplug is reported only during the watch time.
        monitor->start({[](const CameraDevice &d) {
                            std::printf("CONNECTED %s %s\n", d.devicePath.c_str(), d.uniqueID.c_str());
                            std::fflush(stdout);
                        },
                        [](const CameraDevice &d) {
                            std::printf("DISCONNECTED %s %s\n", d.devicePath.c_str(), d.uniqueID.c_str());
                            std::fflush(stdout);
                        }});
        QTimer::singleShot(watchSeconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
    }
    // The controller is destroyed here, before the delegate it points to goes out of scope.
    controller->stop();
    controller.reset();
    return result;
}
