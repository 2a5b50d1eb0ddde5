// Child process of the crash test: records the paced simulated microscope (MJPEG 640 x 480 at
// 30 fps, through the real CameraController and FFmpeg writer) into argv[1] from its first
// preview image on, prints "recording 3s" three seconds after the recording started, and goes
// on recording until it is killed.

#include "app/camera/camera_controller.h"
#include "platform/simulated/simulated_camera_system.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using namespace tarnel;

namespace
{

class RecordOnFirstFrame : public QObject, public CameraControllerDelegate
{
  public:
    explicit RecordOnFirstFrame(QString path) : path_(std::move(path)) {}

    void previewImageArrived(CameraController &controller, const RegionPreviewImage &) override
    {
        if (!asked_) {
            asked_ = true;
            controller.startRecording(path_);
        }
    }
    void recordingStarted(CameraController &, const QString &) override
    {
        QTimer::singleShot(3000, [] {
            std::printf("recording 3s\n");
            std::fflush(stdout);
        });
    }

  private:
    QString path_;
    bool asked_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SimulatedCameraConfig camera = defaultSimulatedMicroscope();
    camera.noise = 8;
    auto cameras = SimulatedCameraSystem::create({camera});
    auto controller = CameraController::create(cameras->createBackend());
    RecordOnFirstFrame delegate(QString::fromLocal8Bit(argv[1]));
    controller->setDelegate(&delegate);
    controller->updateMovieOutputViewOptions(true, 90, 1.5);
    controller->start(camera.device.uniqueID, CameraResolution{640, 480, 30});
    return app.exec();
}
