#pragma once
// What the capture tests share: one QCoreApplication in English with its settings in a
// temporary folder, and a delegate that records what the controller tells it.

#include "app/camera/camera_controller.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

namespace tarnel::testing
{

// Created once, before any test touches Qt; never destroyed (gtest has no hook after main).
inline QCoreApplication &testApplication()
{
    static QTemporaryDir *settingsHome = [] {
        auto *dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        qputenv("LANGUAGE", "en");
        qputenv("LC_ALL", "C");
        return dir;
    }();
    (void)settingsHome;
    static int argc = 1;
    static char name[] = "tarnel_capture_tests";
    static char *argv[] = {name, nullptr};
    static auto *app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs the queued calls that are waiting for the UI thread.
inline void runUiThreadCalls()
{
    testApplication();
    QCoreApplication::sendPostedEvents();
}

// Remembers every event the controller reports, in order within each kind.
class RecordingDelegate : public QObject, public CameraControllerDelegate
{
  public:
    void previewImageArrived(CameraController &, const RegionPreviewImage &preview) override
    {
        previews.push_back(preview.image);
    }
    void cameraConnected(CameraController &) override { ++connections; }
    void cameraStartFailed(CameraController &, const CameraStartError &error) override
    {
        startFailures.push_back(error.failure);
        startErrors.push_back(error.error);
    }
    void cameraLost(CameraController &, const StreamEnd &end) override { lostStreams.push_back(end.cause); }
    void recordingStarted(CameraController &, const QString &path) override
    {
        recordingsStarted.push_back(path);
    }
    void recordingEnded(CameraController &, const RecordingResult &result) override
    {
        recordingsEnded.push_back(result);
    }

    std::vector<QImage> previews;
    int connections = 0;
    std::vector<CameraStartFailure> startFailures;
    std::vector<CaptureError> startErrors;
    std::vector<StreamEndCause> lostStreams;
    std::vector<QString> recordingsStarted;
    std::vector<RecordingResult> recordingsEnded;
};

} // namespace tarnel::testing
